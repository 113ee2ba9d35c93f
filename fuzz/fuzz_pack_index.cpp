// libFuzzer target for the pack index: every byte of game.pack comes from outside.

#include "fuzz/PackIndexCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckPackIndexInput(data, size);
    return 0;
}
