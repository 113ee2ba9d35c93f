#include "fuzz/FontCacheCheck.h"

#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Every kept input of the font cache fuzz target reads without a fault; the sound ones are accepted.
TEST(FontCache, KeptInputsReplay)
{
    const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs("font_cache", zqfuzz::CheckFontCacheInput);
    EXPECT_GT(counts.valid + counts.invalid, 0);
    EXPECT_GT(counts.valid, 0);
}
