// libFuzzer target for the saves folder's "saves.xml": the player's own file, outside input.

#include "fuzz/SavesFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckProfilesInput(data, size);
    return 0;
}
