// libFuzzer target for the JPEG decoder: pictures come from the game's data.

#include "fuzz/ImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckPictureInput(zqfuzz::PictureKind::JPEG, data, size);
    return 0;
}
