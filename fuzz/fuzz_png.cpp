// libFuzzer target for the PNG decoder: pictures come from the game's data.

#include "fuzz/ImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckPictureInput(zqfuzz::PictureKind::PNG, data, size);
    return 0;
}
