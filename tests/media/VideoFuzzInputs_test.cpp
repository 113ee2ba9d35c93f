#include "fuzz/VideoFileCheck.h"

#include "support/KeptInputs.h"

#include <gtest/gtest.h>

TEST(VideoFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Seeds of the video file fuzz target, and inputs that once crashed it: files named valid-*
    // must be accepted by both readers, the rest refused.
    const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs("video_file", zqfuzz::CheckVideoFileInput);
    EXPECT_GT(counts.valid, 0);
    EXPECT_GT(counts.invalid, 0);
}
