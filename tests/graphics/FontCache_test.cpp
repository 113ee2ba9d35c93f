#include "fuzz/FontCacheCheck.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Every kept input of the font cache fuzz target reads without a fault; the sound ones are accepted.
TEST(FontCache, KeptInputsReplay)
{
    const std::filesystem::path folder = std::filesystem::path(ZQ_TEST_DATA_DIR) / "font_cache";
    int inputs = 0;
    int accepted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = zqtest::ReadFile(entry.path().string());
        const bool ok = zqfuzz::CheckFontCacheInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(ok, entry.path().filename().string().rfind("good", 0) == 0) << entry.path();
        ++inputs;
        accepted += ok;
    }
    EXPECT_GT(inputs, 0);
    EXPECT_GT(accepted, 0);
}
