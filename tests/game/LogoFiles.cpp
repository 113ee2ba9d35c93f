/*
 * Writes small PNG logo files for the game tests.
 */
#include "LogoFiles.h"

#include "graphics/ImageFixtures.h"
#include "support/TempDir.h"

namespace gametest {

bool WriteLogo(const std::string& path, uint32_t width, uint32_t height)
{
    zqtest::PNGPicture picture;
    picture.width = width;
    picture.height = height;
    // Every RGBA sample starts at 200, and each fourth one (alpha) is then set to 255.
    picture.samples.assign(static_cast<size_t>(width) * height * 4, 200);
    for (size_t i = 3; i < picture.samples.size(); i += 4)
        picture.samples[i] = 255;
    return zqtest::WriteFile(path, zqtest::WritePNG(picture));
}

} // namespace gametest
