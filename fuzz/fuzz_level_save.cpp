// libFuzzer target for a player's level save "<guid>.sav": the player's own file, outside input.

#include "fuzz/SavesFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckLevelSaveInput(data, size);
    return 0;
}
