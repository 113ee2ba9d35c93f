#include "fuzz/AlphaCacheCheck.h"
#include "fuzz/TextLayoutCheck.h"
#include "fuzz/TextureCacheCheck.h"

#include "support/KeptInputs.h"

#include <gtest/gtest.h>

TEST(CacheFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the textures cache, the alpha cache and the text layout (seeds, and
    // any that once crashed) run through the fuzz targets' own checks. Files named valid-* must be
    // accepted, the rest refused.
    struct Target {
        const char* folder;
        zqtest::InputCheck check;
    };
    for (const Target& target : {Target{"texture_cache", zqfuzz::CheckTextureCacheInput},
                                 Target{"alpha_cache", zqfuzz::CheckAlphaCacheInput},
                                 Target{"text_layout", zqfuzz::CheckTextLayoutInput}}) {
        const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs(target.folder, target.check);
        EXPECT_GT(counts.valid, 0) << target.folder;
        EXPECT_GT(counts.invalid, 0) << target.folder;
    }
    zq::graphics::CTexturesAlpha::DestroyInstance();
}
