// Replays the files under tests/data/string_table: the string table fuzz target's seed corpus and any
// input it found a fault with. Files named ok_* must be taken as an image (a ".bindump" under the
// bindump tag, others under the 16-bit image's tag), bad_* refused under both; every file must go
// through without a fault (the sanitizer build checks the memory accesses).
#include "fuzz/StringTableCheck.h"

#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using zq::misc::CStringTableImage;

TEST(StringTableData, ReplaysCorpusAndRegressionFiles)
{
    const std::filesystem::path folder = zqtest::TestDataPath("string_table");
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = zqtest::ReadFile(entry.path().string());
        const uint32_t taken =
            zqfuzz::CheckStringTableInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const uint32_t tag = entry.path().extension() == ".bindump" ? CStringTableImage::kTagBindump
                                                                    : CStringTableImage::kTagUtf16;
        if (name.rfind("ok_", 0) == 0) {
            EXPECT_EQ(taken, tag) << name;
        } else if (name.rfind("bad_", 0) == 0) {
            EXPECT_NE(taken, tag) << name;
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}
