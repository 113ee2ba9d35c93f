// libFuzzer target for the textures cache "properties/resources.bindump": it comes from the game's
// data.

#include "fuzz/TextureCacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckTextureCacheInput(data, size);
    return 0;
}
