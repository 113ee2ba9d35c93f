// libFuzzer target for the text layout: any text, flags and box, on a font from any description.

#include "fuzz/TextLayoutCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckTextLayoutInput(data, size);
    return 0;
}
