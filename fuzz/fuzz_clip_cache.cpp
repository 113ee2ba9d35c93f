// libFuzzer target for the clips cache "properties/clips.bindump": it comes from the game's data.

#include "fuzz/ClipCacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckClipCacheInput(data, size);
    return 0;
}
