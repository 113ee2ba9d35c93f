// Replays the files under tests/data/shader_text: the shader text fuzz target's seed corpus and any
// input it found a fault with. Files named valid-* must be prepared, others refused; every file must
// go through without a fault (the sanitizer build checks the memory accesses).
#include "fuzz/ShaderTextCheck.h"

#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ShaderTextData, ReplaysCorpusAndRegressionFiles)
{
    const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs("shader_text", zqfuzz::CheckShaderTextInput);
    EXPECT_GT(counts.valid + counts.invalid, 0);
}
