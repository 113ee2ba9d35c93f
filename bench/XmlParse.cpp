// XML parsing throughput: the engine's in-place event parser against pugixml (DOM, in place) and
// expat (SAX) on the same generated documents, of the kinds the engine reads: attribute-heavy
// declaration files and a text-heavy string table with entities. Every side parses from memory it
// has touched before, so that no figure is page faults; the ratios to pugixml are printed at the end.
#include "bench/RatioReporter.h"
#include "engine/misc/XmlParser.h"
#include "engine/platform/sys/FreedMemory.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zq::misc::XmlElementRecord;
using zq::misc::XmlSlice;

// Attribute-heavy input: 1500 texture lines, 1000 sound lines and 300 window templates, each
// preceded by a comment and holding two nested buttons.
std::string Declarations()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<declarations>\n<resources>\n";
    char line[512];
    for (int i = 0; i < 1500; ++i) {
        std::snprintf(line, sizeof(line),
                      "<texture id=\"scene_%03d_layer_%d\" file=\"levels/level%02d/scene_%03d_%d.png\" "
                      "on_demand=\"true\" nearest=\"false\" pos=\"%d.500 %d\" color=\"-1\"/>\n",
                      i, i % 7, i % 40, i, i % 7, i * 3, i * 5);
        xml += line;
    }
    xml += "</resources>\n<sounds>\n";
    for (int i = 0; i < 1000; ++i) {
        std::snprintf(line, sizeof(line),
                      "<sound id=\"sfx_%04d\" file=\"sounds/sfx_%04d.ogg\" group=\"effects\" volume=\"%d\" "
                      "balance=\"0\" priority=\"%d\" loop=\"false\"/>\n",
                      i, i, 40 + i % 60, i % 5);
        xml += line;
    }
    xml += "</sounds>\n<GUITemplates>\n";
    for (int i = 0; i < 300; ++i) {
        std::snprintf(line, sizeof(line),
                      "<!-- window %d -->\n<window_template id=\"dlg_%d\" x=\"%d\" y=\"%d\" width=\"400\" "
                      "height=\"300\">\n<named_object name=\"ok\">\n<button_widget text=\"$%d\" "
                      "font=\"white_font_16\" x=\"20\" y=\"240\"/>\n</named_object>\n"
                      "<named_object name=\"cancel\">\n<button_widget text=\"$%d\" font=\"white_font_16\" "
                      "x=\"220\" y=\"240\"/>\n</named_object>\n</window_template>\n",
                      i, i, i % 600, i % 400, 1000 + i, 2000 + i);
        xml += line;
    }
    xml += "</GUITemplates>\n</declarations>\n";
    return xml;
}

// Text-heavy input of 4000 strings: odd entries use an ASCII word, even ones a word with multibyte
// UTF-8, each has an &amp; entity, and every fifth adds more entities and a numeric character
// reference.
std::string Strings()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n";
    char line[512];
    for (int i = 0; i < 4000; ++i) {
        std::snprintf(line, sizeof(line),
                      "<string id=\"%d\">Find the %s key behind the painting in room %d &amp; use it on the "
                      "chest.%s</string>\n",
                      1000 + i, i % 2 ? "old" : "\xC3\xA9tag\xC3\xA8re", i,
                      i % 5 == 0 ? " &quot;Quiet!&quot; &lt;whispered&gt;&#x0A;" : "");
        xml += line;
    }
    xml += "</strings>\n";
    return xml;
}

// Both documents are built on the first call and kept for the process; 0 selects the declarations,
// any other value the strings.
const std::string& Input(int which)
{
    static const std::string declarations = Declarations();
    static const std::string strings = Strings();
    return which == 0 ? declarations : strings;
}

// Every parser's callbacks look at the names, values and texts they get, as a loader would.
struct Sink {
    size_t elements = 0;
    size_t bytes = 0;
};

// r holds the records of open elements and d indexes the one just opened; reading name[0] makes
// the callback touch the name bytes, not only their length.
void ZqStart(void* u, XmlElementRecord* r, int d)
{
    Sink& s = *static_cast<Sink*>(u);
    ++s.elements;
    s.bytes += static_cast<size_t>(r[d].nameLength) + static_cast<unsigned char>(r[d].name[0]);
}

// As in ZqStart, the name's first byte is read; the value counts by length only and the flag is
// ignored.
void ZqAttribute(void* u, XmlElementRecord*, int, const XmlSlice& n, const XmlSlice& v, bool)
{
    Sink& s = *static_cast<Sink*>(u);
    s.bytes += static_cast<size_t>(n.length + v.length) + static_cast<unsigned char>(n.data[0]);
}

// Adds the text length of the element at depth d; the flag is ignored.
void ZqText(void* u, XmlElementRecord* r, int d, bool)
{
    static_cast<Sink*>(u)->bytes += static_cast<size_t>(r[d].textLength);
}

// Parses the shared input each round without copying it; the figure is iterations times the input
// size in bytes.
void ZqParser(benchmark::State& state, int which)
{
    const std::string& xml = Input(which);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        Sink sink;
        const bool ok = zq::misc::CXmlParser::Parse(xml.data(), xml.size(), &sink, ZqStart, ZqAttribute, nullptr,
                                                    nullptr, ZqText);
        if (!ok)
            state.SkipWithError("rejected");
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

// Recursive over the DOM: elements add their name and attribute lengths, measured by strlen on
// pugixml's terminated strings, text nodes their value length, and any other node type nothing.
void PugiWalk(const pugi::xml_node& node, Sink& sink)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            ++sink.elements;
            sink.bytes += std::strlen(child.name());
            for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
                sink.bytes += std::strlen(a.name()) + std::strlen(a.value());
            PugiWalk(child, sink);
        } else if (child.type() == pugi::node_pcdata) {
            sink.bytes += std::strlen(child.value());
        }
    }
}

// pugixml parses in place too, but writes into its buffer: each round restores the text (outside
// the timing) into the same buffer and parses into the same document, whose memory pages the
// previous round has already touched.
void Pugixml(benchmark::State& state, int which)
{
    const std::string& xml = Input(which);
    // A copy without a terminator; load_buffer_inplace is given the size explicitly.
    std::vector<char> buffer(xml.begin(), xml.end());
    // Kept across rounds, so each load replaces the previous contents in memory already touched.
    pugi::xml_document doc;
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), xml.data(), xml.size());
        state.ResumeTiming();
        const pugi::xml_parse_result result = doc.load_buffer_inplace(buffer.data(), buffer.size());
        if (!result)
            state.SkipWithError("rejected");
        Sink sink;
        PugiWalk(doc, sink);
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

// Expat passes attributes as a null-terminated array of name and value pairs, hence the step of
// two until a null name.
void XMLCALL ExpatStart(void* u, const XML_Char* name, const XML_Char** attributes)
{
    Sink& s = *static_cast<Sink*>(u);
    ++s.elements;
    s.bytes += std::strlen(name);
    for (const XML_Char** a = attributes; *a; a += 2)
        s.bytes += std::strlen(a[0]) + std::strlen(a[1]);
}

// Expat may hand over one text in several pieces; each piece adds its own length.
void XMLCALL ExpatText(void* u, const XML_Char*, int length)
{
    static_cast<Sink*>(u)->bytes += static_cast<size_t>(length);
}

// A fresh parser each round, created and freed inside the timing; the final flag 1 gives the whole
// document in one call.
void Expat(benchmark::State& state, int which)
{
    const std::string& xml = Input(which);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        Sink sink;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &sink);
        XML_SetStartElementHandler(parser, ExpatStart);
        XML_SetCharacterDataHandler(parser, ExpatText);
        if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("rejected");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

} // namespace

// The captured 0 or 1 selects the input, and names such as "Pugixml/declarations" are what main
// looks up.
BENCHMARK_CAPTURE(ZqParser, declarations, 0);
BENCHMARK_CAPTURE(Pugixml, declarations, 0);
BENCHMARK_CAPTURE(Expat, declarations, 0);
BENCHMARK_CAPTURE(ZqParser, strings, 1);
BENCHMARK_CAPTURE(Pugixml, strings, 1);
BENCHMARK_CAPTURE(Expat, strings, 1);

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        // The ratio is pugixml's time over ours: 3 ms against 1.5 ms prints 2.0, which meets ">=
        // 1.5".
        for (const char* input : {"declarations", "strings"}) {
            const std::string suffix = std::string("/") + input;
            const std::string label = std::string("xml ") + input + ": pugixml / ours";
            // Speed: how many times as fast as pugixml.
            zq::bench::CRatioReporter::PrintRatio(label.c_str(), r.Seconds("Pugixml" + suffix),
                                                  r.Seconds("ZqParser" + suffix), ">= 1.5",
                                                  r.FaultsOf("Pugixml" + suffix, "ZqParser" + suffix));
        }
    });
}
