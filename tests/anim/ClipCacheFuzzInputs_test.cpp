#include "fuzz/ClipCacheCheck.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ClipCacheFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the clips cache (seeds, and any that once crashed) run through the
    // fuzz target's own check. Files named valid-* must be accepted, the rest refused.
    const std::filesystem::path folder = std::filesystem::path(ZQ_TEST_DATA_DIR) / "clip_cache";
    int valid = 0;
    int invalid = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = zqtest::ReadFile(entry.path().string());
        const bool accepted =
            zqfuzz::CheckClipCacheInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const bool expected = entry.path().filename().string().rfind("valid-", 0) == 0;
        EXPECT_EQ(accepted, expected) << entry.path();
        ++(expected ? valid : invalid);
    }
    EXPECT_GT(valid, 0);
    EXPECT_GT(invalid, 0);
}
