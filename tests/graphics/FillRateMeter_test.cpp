/*
 * Tests the CFillRateMeter singleton: fill and source-pixel totals kept per declaration name and
 * averaged over the last kFrames frames, and the statistics report it writes to the temporary
 * folder and passes to the shell opener. The fixture resets the shared instance before and after
 * each test. The report fixture points TMPDIR at a test folder and swaps the opener for one that
 * only records paths.
 */
#include "engine/graphics/FillRateMeter.h"

#include "core/ScopedEnv.h"
#include "engine/platform/sys/ShellOpen.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include <string>
#include <vector>

using zq::graphics::CFillRateMeter;

namespace {

class FillRateMeterTest : public ::testing::Test {
protected:
    FillRateMeterTest() { meter.Reset(); }
    ~FillRateMeterTest() override { meter.Reset(); }

    CFillRateMeter& meter = CFillRateMeter::Instance();
};

// The temporary folder in a folder of the test's own, and the files the written report would be
// opened with, without launching anything.
class FillRateReportTest : public FillRateMeterTest {
protected:
    FillRateReportTest()
    {
        m_Env.Set("TMPDIR", m_Temp.Path().c_str());
        zq::platform::ShellOpen::SetOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    // The opener is set back to null so later tests never call into this fixture after it is gone.
    ~FillRateReportTest() override { zq::platform::ShellOpen::SetOpener(nullptr); }

    std::string ReportPath() const { return m_Temp.File("zq_particles_workload_stat.txt"); }

    zqtest::ScopedEnv m_Env;
    zqtest::TempDir m_Temp;
    std::vector<std::string> opened;
};

} // namespace

TEST_F(FillRateMeterTest, OneFrameCountsAThirtySecondUntilItDropsOut)
{
    meter.BeginFrame();
    // Each entry adds value x count spread over the frames counted, a thirty-second here: 64 x 2 /
    // 32 = 4 and 256 x 1 / 32 = 8.
    meter.AddFillRate("smoke", 64.0f, 2);
    meter.AddSourcePixels("smoke", 256.0f, 1);
    for (int frame = 1; frame < CFillRateMeter::kFrames; ++frame) {
        meter.BeginFrame();
        EXPECT_FLOAT_EQ(meter.GetAverageFill("smoke"), 4.0f) << frame;
        EXPECT_FLOAT_EQ(meter.GetAverageSourcePixels("smoke"), 8.0f) << frame;
        EXPECT_FLOAT_EQ(meter.GetAverageFill(), 4.0f) << frame;
    }
    // The kFrames-th BeginFrame pushes the first frame out, and every average goes back to 0.
    meter.BeginFrame();
    EXPECT_FLOAT_EQ(meter.GetAverageFill("smoke"), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageSourcePixels("smoke"), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageFill(), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageSourcePixels(), 0.0f);
}

TEST_F(FillRateMeterTest, DeclarationsKeepTheirOwnEntries)
{
    meter.BeginFrame();
    // Two systems of one declaration, with another one between them.
    meter.AddFillRate("spark", 32.0f, 1);
    // Entries are kept per name, so the two spark systems sum to 64 / 32 = 2 even with smoke
    // between them. The total of 12 covers all names.
    meter.AddFillRate("smoke", 320.0f, 1);
    meter.AddFillRate("spark", 32.0f, 1);
    EXPECT_FLOAT_EQ(meter.GetAverageFill("spark"), 2.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageFill("smoke"), 10.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageFill(), 12.0f);
    // An unknown name, or one with no source pixels, averages 0.
    EXPECT_FLOAT_EQ(meter.GetAverageFill("rain"), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageSourcePixels("spark"), 0.0f);
}

TEST_F(FillRateReportTest, AveragesSortedSmallestFirstThenOpened)
{
    meter.BeginFrame();
    meter.AddFillRate("smoke", 3200.0f, 1);
    meter.AddFillRate("spark", 32.0f, 1);
    meter.AddFillRate("a_long_declaration_name_over_thirty", 640.0f, 1);
    meter.AddSourcePixels("smoke", 64.0f, 1);
    meter.AddSourcePixels("spark", 6400.0f, 2);
    meter.BeginFrame();
    // Added in the second frame; the first frame's entries still count in the report.
    meter.AddFillRate("rain", 16.0f, 1); // half of one: rounds to even

    ASSERT_TRUE(meter.WriteStatistics());
    // Each list is sorted by average, smallest first, with names right-aligned in 30 columns and
    // longer names left whole. Smoke's fill is 3200 / 32 = 100 and spark's source pixels 6400 x 2
    // / 32 = 400. Rain has no source pixels, so it is not in the second list.
    EXPECT_EQ(zqtest::ReadFile(ReportPath()), "==== Fillrate statistics ===\n"
                                              "                          rain - 0\n"
                                              "                         spark - 1\n"
                                              "a_long_declaration_name_over_thirty - 20\n"
                                              "                         smoke - 100\n"
                                              "\n==== Source pixels usage statistics ===\n"
                                              "                         smoke - 2\n"
                                              "                         spark - 400\n");
    // The written report is handed to the opener once.
    EXPECT_EQ(opened, std::vector<std::string>{ReportPath()});
}

TEST_F(FillRateReportTest, FalseWhenTheFileCannotBeWritten)
{
    m_Env.Set("TMPDIR", m_Temp.File("missing").c_str());
    meter.AddFillRate("smoke", 1.0f, 1);
    // With TMPDIR pointing at a folder that does not exist, writing fails and the opener is not
    // called.
    EXPECT_FALSE(meter.WriteStatistics());
    EXPECT_TRUE(opened.empty());
}

// The temporary folder is shared: a link planted at the report's name is replaced by the report, whole,
// and nothing is written through it.
TEST_F(FillRateReportTest, ALinkPlantedAtTheNameIsReplacedNotWrittenThrough)
{
    const std::string planted = m_Temp.File("planted");
    m_Env.Set("TMPDIR", m_Temp.Path().c_str());
    ASSERT_TRUE(zqtest::WriteFile(planted, "keep"));
    ASSERT_EQ(::symlink(planted.c_str(), ReportPath().c_str()), 0);
    meter.AddFillRate("smoke", 1.0f, 1);
    EXPECT_TRUE(meter.WriteStatistics());
    // The file behind the link keeps its text, and the report's name now holds a plain file that
    // starts with the heading.
    EXPECT_EQ(zqtest::ReadFile(planted), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(ReportPath()));
    EXPECT_EQ(zqtest::ReadFile(ReportPath()).rfind("==== Fillrate statistics ===\n", 0), 0u);
}
