// libFuzzer target for the shader compiler's text side: shader files, profiles and entry names come
// from game data.

#include "fuzz/ShaderTextCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckShaderTextInput(data, size);
    return 0;
}
