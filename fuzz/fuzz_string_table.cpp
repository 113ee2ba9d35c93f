// libFuzzer target for the string table: its binary images and strings.xml come from outside.

#include "fuzz/StringTableCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckStringTableInput(data, size);
    return 0;
}
