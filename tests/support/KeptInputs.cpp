/*
 * Replays the files kept in the source tree's test data folder through a fuzz target's check. It
 * judges each file by its name's "valid-" prefix and counts the accepted and refused ones.
 */
#include "support/KeptInputs.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zqtest {

const char* DataDir()
{
    return ZQ_TEST_DATA_FOLDER;
}

std::string TestDataPath(const std::string& folder)
{
    return std::string(DataDir()) + "/" + folder;
}

KeptInputCounts ReplayKeptInputs(const std::string& folder, InputCheck check)
{
    KeptInputCounts counts;
    const std::filesystem::path path = TestDataPath(folder);
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    // A missing folder fails the test above and gives zero counts, instead of letting the iterator
    // throw.
    if (!std::filesystem::is_directory(path))
        return counts;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::string bytes = ReadFile(entry.path().string());
        const bool expected = entry.path().filename().string().rfind("valid-", 0) == 0;
        EXPECT_EQ(check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), expected) << entry.path();
        ++(expected ? counts.valid : counts.invalid);
    }
    return counts;
}

} // namespace zqtest
