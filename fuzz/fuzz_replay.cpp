// libFuzzer target for the replay loader: the "replay" file comes from outside.

#include "fuzz/ReplayCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckReplayInput(data, size);
    return 0;
}
