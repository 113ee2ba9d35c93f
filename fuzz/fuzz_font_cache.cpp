// libFuzzer target for the font cache reader: ".bindump" files come from the resource pack.

#include "fuzz/FontCacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckFontCacheInput(data, size);
    return 0;
}
