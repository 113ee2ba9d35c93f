#include "fuzz/ClipCacheCheck.h"
#include "fuzz/ClipXmlCheck.h"

#include "support/KeptInputs.h"

#include <gtest/gtest.h>

TEST(ClipFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the clips cache and the clip declarations (seeds, and any that once
    // crashed) run through the fuzz targets' own checks. Files named valid-* must be accepted, the
    // rest refused.
    struct Target {
        const char* folder;
        zqtest::InputCheck check;
    };
    for (const Target& target :
         {Target{"clip_cache", zqfuzz::CheckClipCacheInput}, Target{"clip_xml", zqfuzz::CheckClipXmlInput}}) {
        const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs(target.folder, target.check);
        EXPECT_GT(counts.valid, 0) << target.folder;
        EXPECT_GT(counts.invalid, 0) << target.folder;
    }
}
