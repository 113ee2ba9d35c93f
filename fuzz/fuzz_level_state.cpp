// libFuzzer target for a level's saved state: a quest file whose levels go through the level's own
// save writer and reader, which must give back what was saved whenever the game makes the level.

#include "fuzz/LevelStateRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckLevelStateInput(data, size);
    return 0;
}
