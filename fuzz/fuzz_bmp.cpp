// libFuzzer target for the BMP pictures SDL reads through the platform layer: the game's window icon
// comes from the game's data.

#include "fuzz/ImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckPictureInput(zqfuzz::PictureKind::BMP, data, size);
    return 0;
}
