#include "engine/graphics/FillRateMeter.h"

#include <gtest/gtest.h>

using zq::graphics::CFillRateMeter;

namespace {

class FillRateMeterTest : public ::testing::Test {
protected:
    FillRateMeterTest() { meter.Reset(); }
    ~FillRateMeterTest() override { meter.Reset(); }

    CFillRateMeter& meter = CFillRateMeter::Instance();
};

} // namespace

TEST_F(FillRateMeterTest, OneFrameCountsAThirtySecondUntilItDropsOut)
{
    meter.BeginFrame();
    meter.AddFillRate("smoke", 64.0f, 2);
    meter.AddSourcePixels("smoke", 256.0f, 1);
    for (int frame = 1; frame < CFillRateMeter::kFrames; ++frame) {
        meter.BeginFrame();
        EXPECT_FLOAT_EQ(meter.GetAverageFill("smoke"), 4.0f) << frame;
        EXPECT_FLOAT_EQ(meter.GetAverageSourcePixels("smoke"), 8.0f) << frame;
        EXPECT_FLOAT_EQ(meter.GetAverageFill(), 4.0f) << frame;
    }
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
    meter.AddFillRate("smoke", 320.0f, 1);
    meter.AddFillRate("spark", 32.0f, 1);
    EXPECT_FLOAT_EQ(meter.GetAverageFill("spark"), 2.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageFill("smoke"), 10.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageFill(), 12.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageFill("rain"), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetAverageSourcePixels("spark"), 0.0f);
}
