// Name equality: the fixed string with cached hashes against std::string on the same texts; the
// ratios are printed at the end.
#include "bench/RatioReporter.h"
#include "engine/misc/String.h"
#include "engine/platform/sys/FreedMemory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Name = zq::String<char, 88>;

// Names of equal length; the unequal pair differs only in its last character, std::string's worst case.
const char* const kName = "inventory_box_slot_button_07";
const char* const kSameName = "inventory_box_slot_button_07";
const char* const kOtherName = "inventory_box_slot_button_08";

// Both hashes are computed before the timed loop, so the loop measures only a comparison with
// hashes already cached. DoNotOptimize on both operands each round keeps the compiler from folding
// the comparison of unchanged values out of the loop.
void ZqStringEquality(benchmark::State& state, const char* a, const char* b)
{
    Name x(a), y(b);
    x.ComputeHash();
    y.ComputeHash();
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        bool equal = x == y;
        benchmark::DoNotOptimize(equal);
    }
}

void StdStringEquality(benchmark::State& state, const char* a, const char* b)
{
    // No precomputation here: std::string's == compares the sizes, equal for these names, and then
    // the characters.
    std::string x(a), y(b);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        bool equal = x == y;
        benchmark::DoNotOptimize(equal);
    }
}

} // namespace

BENCHMARK_CAPTURE(ZqStringEquality, equal, kName, kSameName);
BENCHMARK_CAPTURE(ZqStringEquality, unequal, kName, kOtherName);
BENCHMARK_CAPTURE(StdStringEquality, equal, kName, kSameName);
BENCHMARK_CAPTURE(StdStringEquality, unequal, kName, kOtherName);

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        // Labels follow the BENCHMARK_CAPTURE names, such as "ZqStringEquality/unequal"; "<= 1.0"
        // asks the fixed string to take no more time than std::string.
        for (const char* pair : {"equal", "unequal"}) {
            const std::string label = std::string("string ") + pair + ": fixed / std::string";
            const std::string ours = std::string("ZqStringEquality/") + pair;
            const std::string theirs = std::string("StdStringEquality/") + pair;
            zq::bench::CRatioReporter::PrintRatio(label.c_str(), r.Seconds(ours), r.Seconds(theirs), "<= 1.0",
                                                  r.FaultsOf(ours, theirs));
        }
    });
}
