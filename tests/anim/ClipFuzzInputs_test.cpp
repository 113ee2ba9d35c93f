#include "fuzz/ClipCacheCheck.h"
#include "fuzz/ClipXmlCheck.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ClipFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the clips cache and the clip declarations (seeds, and any that once
    // crashed) run through the fuzz targets' own checks. Files named valid-* must be accepted, the
    // rest refused.
    struct Target
    {
        const char* folder;
        bool (*check)(const uint8_t*, std::size_t);
    };
    for (const Target& target :
         {Target{"clip_cache", zqfuzz::CheckClipCacheInput}, Target{"clip_xml", zqfuzz::CheckClipXmlInput}}) {
        const std::filesystem::path folder = std::filesystem::path(ZQ_TEST_DATA_DIR) / target.folder;
        int valid = 0;
        int invalid = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string bytes = zqtest::ReadFile(entry.path().string());
            const bool accepted = target.check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            const bool expected = entry.path().filename().string().rfind("valid-", 0) == 0;
            EXPECT_EQ(accepted, expected) << entry.path();
            ++(expected ? valid : invalid);
        }
        EXPECT_GT(valid, 0) << target.folder;
        EXPECT_GT(invalid, 0) << target.folder;
    }
}
