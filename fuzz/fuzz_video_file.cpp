// libFuzzer target for Ogg/Theora video files: they come with the game's data.

#include "fuzz/VideoFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckVideoFileInput(data, size);
    return 0;
}
