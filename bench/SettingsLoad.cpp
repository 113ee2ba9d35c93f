// Loading a saves file of many entries: the text parsed into a settings tree and every entry read
// by walking the children one after the other, as the records and profiles loaders do, against
// pugixml loading the same text into its tree and walking it the same way. The same load at a tenth
// of the entries shows whether the time per entry stays the same as the file grows.
#include "bench/RatioReporter.h"
#include "engine/core/Settings.h"
#include "engine/platform/sys/FreedMemory.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A records file with that many rows, as the game writes it.
std::string Records(int count)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Records last_record_num=\"0\">\n";
    char line[256];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof(line),
                      "<record name=\"Player %d\" score=\"%d\" game_guid=\"{%08X-1F2E-4D3C-8B7A-%012d}\"/>\n", i,
                      1000 - i % 900, static_cast<unsigned>(i) * 2654435761u, i);
        xml += line;
    }
    return xml + "</Records>\n";
}

const std::string& Input(int count)
{
    static const std::string small = Records(10000);
    static const std::string large = Records(100000);
    return count == 10000 ? small : large;
}

// What a loader takes from each row.
struct Sum {
    long rows = 0;
    long scores = 0;
    std::size_t bytes = 0;
};

void Ours(benchmark::State& state)
{
    const std::string& xml = Input(static_cast<int>(state.range(0)));
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        zq::core::CSettings document;
        if (!document.ParseXml(xml))
            state.SkipWithError("rejected");
        Sum sum;
        const zq::core::CSettingsGroup& records = document.GetChild("Records");
        for (const zq::core::CSettingsGroup* row = records.GetFirstChildRef(); row; row = row->GetNextSiblingRef()) {
            ++sum.rows;
            int score = 0;
            row->ReadValue("score", score);
            sum.scores += score;
            sum.bytes += row->GetValue("name").size() + row->GetValue("game_guid").size();
        }
        if (sum.rows != state.range(0))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The walk alone over a tree parsed once: the part that was quadratic, without the parse and the
// allocations around it.
void Walk(benchmark::State& state)
{
    zq::core::CSettings document;
    if (!document.ParseXml(Input(static_cast<int>(state.range(0)))))
        state.SkipWithError("rejected");
    const zq::core::CSettingsGroup& records = document.GetChild("Records");
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        long rows = 0;
        for (const zq::core::CSettingsGroup* row = records.GetFirstChildRef(); row; row = row->GetNextSiblingRef())
            ++rows;
        if (rows != state.range(0))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The walk as it was before each node knew its place: every next sibling searched for in the
// parent's list of children, from the first one.
void SearchingWalk(benchmark::State& state)
{
    zq::core::CSettings document;
    if (!document.ParseXml(Input(static_cast<int>(state.range(0)))))
        state.SkipWithError("rejected");
    std::vector<const zq::core::CSettingsGroup*> children;
    const zq::core::CSettingsGroup& records = document.GetChild("Records");
    for (const zq::core::CSettingsGroup* row = records.GetFirstChildRef(); row; row = row->GetNextSiblingRef())
        children.push_back(row);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        long rows = 0;
        for (const zq::core::CSettingsGroup* row = children.empty() ? nullptr : children.front(); row;) {
            ++rows;
            const auto at = std::find(children.begin(), children.end(), row);
            row = at + 1 < children.end() ? *(at + 1) : nullptr;
        }
        if (rows != state.range(0))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Pugixml(benchmark::State& state)
{
    const std::string& xml = Input(static_cast<int>(state.range(0)));
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(xml.data(), xml.size()))
            state.SkipWithError("rejected");
        Sum sum;
        for (pugi::xml_node row = document.child("Records").first_child(); row; row = row.next_sibling()) {
            ++sum.rows;
            sum.scores += std::atoi(row.attribute("score").value());
            sum.bytes += std::char_traits<char>::length(row.attribute("name").value()) +
                         std::char_traits<char>::length(row.attribute("game_guid").value());
        }
        if (sum.rows != state.range(0))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchingWalk)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Pugixml)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        zq::bench::CRatioReporter::PrintRatio("settings 10^5 records: ours / pugixml", r.Seconds("Ours/100000"),
                                              r.Seconds("Pugixml/100000"), "<= 4",
                                              r.FaultsOf("Ours/100000", "Pugixml/100000"));
        // Time per row at 10^5 rows over time per row at 10^4: 1 when loading is linear, 10 when
        // every row costs a walk through the rows before it.
        const double small = r.Seconds("Ours/10000");
        zq::bench::CRatioReporter::PrintValue("settings a record at 10^5 / at 10^4",
                                              small > 0 ? r.Seconds("Ours/100000") / 10 / small : 0.0, "<= 1.5",
                                              r.FaultsOf("Ours/100000", "Ours/10000"));
        // The walk alone against the searching walk it replaced, at 10^5 rows.
        zq::bench::CRatioReporter::PrintRatio("settings walk 10^5 records: searching / ours",
                                              r.Seconds("SearchingWalk/100000"), r.Seconds("Walk/100000"), ">= 100",
                                              r.FaultsOf("SearchingWalk/100000", "Walk/100000"));
    });
}
