// libFuzzer target for the texture alpha cache "properties/texturesalpha.bindump": it comes from
// the game's data.

#include "fuzz/AlphaCacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckAlphaCacheInput(data, size);
    return 0;
}
