#include "support/ProbeRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The probe's report (see tests/support/FreedMemoryProbe.cpp) when run with the environment given
// and none of the allocator's variables of the test's own environment. The build puts the probe
// beside the test programs.
std::string RunFreedMemoryProbe(const std::string& environment, bool keep)
{
    return zqtest::RunProbe("zq_test_freed_memory_probe", keep ? "keep" : "",
                            "env -u GLIBC_TUNABLES -u MALLOC_MMAP_THRESHOLD_ -u MALLOC_TRIM_THRESHOLD_ " +
                                environment + " ");
}

} // namespace

// The engine's thresholds come from KeepFreedMemory, called first in main, and only there; a
// threshold the user set in the environment, by its variable or as a tunable, stays as set while
// the other is still the engine's; IsFreedMemoryKept answers what is in force.
TEST(FreedMemory, KeepFreedMemorySetsWhatTheEnvironmentLeavesAndNothingElseDoes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    const struct
    {
        const char* environment;
        bool keep;
        const char* report;
    } cases[] = {
        // Linking the engine alone changes nothing: the C library's defaults.
        {"", false, "mapped=1 kept=0 answer=0\n"},
        {"", true, "mapped=0 kept=1 answer=1\n"},
        {"MALLOC_TRIM_THRESHOLD_=0", true, "mapped=0 kept=0 answer=1\n"},
        {"MALLOC_MMAP_THRESHOLD_=65536", true, "mapped=1 kept=1 answer=1\n"},
        {"GLIBC_TUNABLES=glibc.malloc.trim_threshold=0", true, "mapped=0 kept=0 answer=1\n"},
        {"GLIBC_TUNABLES=glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=65536", true,
         "mapped=1 kept=1 answer=1\n"},
        {"GLIBC_TUNABLES=glibc.malloc.mmap_threshold=65536:glibc.malloc.trim_threshold=0", true,
         "mapped=1 kept=0 answer=1\n"},
        {"MALLOC_TRIM_THRESHOLD_=0x4000000", true, "mapped=0 kept=1 answer=1\n"},
        // Another tunable leaves both thresholds to the engine.
        {"GLIBC_TUNABLES=glibc.malloc.arena_max=2", true, "mapped=0 kept=1 answer=1\n"},
        // A value that is not a number, or a tunable without one, is no setting of the user's: the
        // engine's value is in force, whatever the C library made of the text.
        {"MALLOC_TRIM_THRESHOLD_=abc", true, "mapped=0 kept=1 answer=1\n"},
        {"MALLOC_TRIM_THRESHOLD_=", true, "mapped=0 kept=1 answer=1\n"},
        {"MALLOC_TRIM_THRESHOLD_=12abc", true, "mapped=0 kept=1 answer=1\n"},
        {"MALLOC_MMAP_THRESHOLD_=abc", true, "mapped=0 kept=1 answer=1\n"},
        {"GLIBC_TUNABLES=glibc.malloc.trim_threshold", true, "mapped=0 kept=1 answer=1\n"},
        {"GLIBC_TUNABLES=glibc.malloc.trim_threshold=:glibc.malloc.mmap_threshold", true,
         "mapped=0 kept=1 answer=1\n"},
        // The C library reads a leading 0 as octal: "0200000" is 65536 read whole and stays, while
        // "08" and "09" stop at their second digit (read as 0) and count as not set.
        {"MALLOC_MMAP_THRESHOLD_=0200000", true, "mapped=1 kept=1 answer=1\n"},
        {"MALLOC_TRIM_THRESHOLD_=08", true, "mapped=0 kept=1 answer=1\n"},
        {"MALLOC_MMAP_THRESHOLD_=09", true, "mapped=0 kept=1 answer=1\n"},
        {"GLIBC_TUNABLES=glibc.malloc.trim_threshold=08", true, "mapped=0 kept=1 answer=1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunFreedMemoryProbe(c.environment, c.keep), c.report) << c.environment << " " << c.keep;
}
