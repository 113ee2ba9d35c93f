#include "fuzz/ImageCheck.h"

#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

TEST(PictureFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the decoders (seeds, and any that once crashed) run through the fuzz
    // targets' own check, chosen by extension. Files named valid-* must be accepted, the rest refused.
    const std::map<std::string, zqfuzz::PictureKind> kinds = {
        {".png", zqfuzz::PictureKind::PNG},
        {".jpg", zqfuzz::PictureKind::JPEG},
        {".pvr", zqfuzz::PictureKind::PVR},
        {".pvrlzo", zqfuzz::PictureKind::PVRLZO},
        {".bmp", zqfuzz::PictureKind::BMP},
    };
    const std::filesystem::path folder = zqtest::TestDataPath("images");
    std::map<std::string, int> replayed;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        const auto kind = kinds.find(extension);
        ASSERT_NE(kind, kinds.end()) << entry.path();
        const std::string bytes = zqtest::ReadFile(entry.path().string());
        const bool accepted = zqfuzz::CheckPictureInput(
            kind->second, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(accepted, entry.path().filename().string().rfind("valid-", 0) == 0) << entry.path();
        ++replayed[extension];
    }
    for (const auto& [extension, kind] : kinds)
        EXPECT_GT(replayed[extension], 0) << extension;
}
