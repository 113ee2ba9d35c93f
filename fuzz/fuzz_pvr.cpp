// libFuzzer target for the PVR loader: every input is tried as a plain PVR file and as the LZO
// stream of a ".pvrlzo" file.

#include "fuzz/ImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckPictureInput(zqfuzz::PictureKind::PVR, data, size);
    zqfuzz::CheckPictureInput(zqfuzz::PictureKind::PVRLZO, data, size);
    return 0;
}
