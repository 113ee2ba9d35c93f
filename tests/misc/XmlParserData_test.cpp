// Replays the XML files under tests/data/xml: the parser's seed corpus and any input the fuzzer
// found a fault with. Files named ok_* must be accepted, bad_* refused; every file must parse without
// a fault (the sanitizer build checks the memory accesses).
#include "engine/misc/XmlParser.h"

#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using zq::misc::XmlElementRecord;
using zq::misc::XmlSlice;

namespace {

size_t g_Touched = 0;

void Element(void*, XmlElementRecord* r, int d)
{
    g_Touched += static_cast<size_t>(r[d].nameLength) + (r[d].nameLength > 0 ? static_cast<unsigned char>(r[d].name[0]) : 0);
}

void Attribute(void*, XmlElementRecord*, int, const XmlSlice& n, const XmlSlice& v, bool)
{
    for (int i = 0; i < n.length; ++i)
        g_Touched += static_cast<unsigned char>(n.data[i]);
    for (int i = 0; i < v.length; ++i)
        g_Touched += static_cast<unsigned char>(v.data[i]);
}

void Text(void*, XmlElementRecord* r, int d, bool)
{
    for (int i = 0; i < r[d].textLength; ++i)
        g_Touched += static_cast<unsigned char>(r[d].text[i]);
}

} // namespace

TEST(XmlParserData, ReplaysCorpusAndRegressionFiles)
{
    const std::filesystem::path folder = zqtest::TestDataPath("xml");
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = zqtest::ReadFile(entry.path().string());
        // Exactly as long as the file, so that a read past its end is caught.
        const std::unique_ptr<char[]> buffer(new char[bytes.empty() ? 1 : bytes.size()]);
        std::memcpy(buffer.get(), bytes.data(), bytes.size());
        const bool ok = zq::misc::CXmlParser::Parse(buffer.get(), bytes.size(), nullptr, Element, Attribute, Element,
                                                    Element, Text);
        if (name.rfind("ok_", 0) == 0) {
            EXPECT_TRUE(ok) << name;
        } else if (name.rfind("bad_", 0) == 0) {
            EXPECT_FALSE(ok) << name;
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}
