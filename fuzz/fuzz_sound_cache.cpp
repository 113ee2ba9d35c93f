// libFuzzer target for the sounds cache "properties/sounds.bindump" and the declarations it is built
// from: both come from the game's data.

#include "fuzz/SoundCacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckSoundCacheInput(data, size);
    return 0;
}
