// libFuzzer target for the clip declarations "properties/clips.xml" and "clips/*.xml": they come
// from the game's data.

#include "fuzz/ClipXmlCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckClipXmlInput(data, size);
    return 0;
}
