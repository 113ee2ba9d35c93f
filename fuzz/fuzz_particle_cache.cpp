// libFuzzer target for the particles cache "properties/particles.bindump" and the declarations it is
// built from: both come from the game's data.

#include "fuzz/ParticleCacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckParticleCacheInput(data, size);
    return 0;
}
