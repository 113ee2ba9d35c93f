// Replays the files under tests/data/shader_text: the shader text fuzz target's seed corpus and any
// input it found a fault with. Files named valid-* must be prepared, others refused; every file must
// go through without a fault (the sanitizer build checks the memory accesses).
#include "fuzz/ShaderTextCheck.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ShaderTextData, ReplaysCorpusAndRegressionFiles)
{
    const std::filesystem::path folder = std::filesystem::path(ZQ_TEST_DATA_DIR) / "shader_text";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = zqtest::ReadFile(entry.path().string());
        const bool taken =
            zqfuzz::CheckShaderTextInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(taken, name.rfind("valid-", 0) == 0) << name;
        ++files;
    }
    EXPECT_GT(files, 0);
}
