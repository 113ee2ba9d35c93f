/*
 * Runs probe programs found beside the running test binary through popen and returns what they
 * print. A decode memory run is parsed into a report, which ExpectDecodeMemory checks against a
 * table row's bounds.
 */
#include "support/ProbeRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace zqtest {

std::string RunProbe(const std::string& name, const std::string& arguments, const std::string& prefix)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "cannot find the test program";
    const std::string probe = (self.parent_path() / name).string();
    // Only the probe's path is single-quoted for the shell; the arguments go in as given, so
    // callers quote their own words, as RunDecodeMemoryProbe does with the path.
    FILE* pipe = popen((prefix + "'" + probe + "' " + arguments).c_str(), "r");
    if (!pipe)
        return "cannot run the probe";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = pclose(pipe);
    return status == 0 ? out : out + "exit status " + std::to_string(status);
}

DecodeMemoryReport RunDecodeMemoryProbe(const std::string& kind, const std::string& path, long limitMiB)
{
    DecodeMemoryReport report;
    report.text = RunProbe("zq_test_decode_memory_probe",
                           kind + " '" + path + "'" + (limitMiB > 0 ? " " + std::to_string(limitMiB) : ""));
    int decoded = -1;
    // Read only when both figures parse and no exit status was appended; "decoded=1 grew=2048"
    // gives read, decoded and 2048 KiB.
    report.read = std::sscanf(report.text.c_str(), "decoded=%d grew=%ld", &decoded, &report.grewKiB) == 2 &&
                  report.text.find("exit status") == std::string::npos;
    report.decoded = decoded == 1;
    return report;
}

void ExpectDecodeMemory(const DecodeMemoryCase& c, const std::string& folder)
{
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    const std::string path = folder + "/decoded";
    ASSERT_TRUE(WriteFile(path, c.bytes));
    // No limit is passed, so the growth is judged only by the row's two bounds.
    const DecodeMemoryReport report = RunDecodeMemoryProbe(c.kind, path);
    ASSERT_TRUE(report.read) << report.text;
    EXPECT_EQ(report.decoded, c.decoded) << report.text;
    EXPECT_GE(report.grewKiB, c.atLeastKiB) << report.text;
    EXPECT_LE(report.grewKiB, c.atMostKiB) << report.text;
}

} // namespace zqtest
