#pragma once

// One input of the shader text fuzz target. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/shader_text/ through it.

#include "engine/platform/gfx/ShaderText.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zqfuzz {

// Registers of one set must be handed out 0, 1, 2... in order, to well-formed names.
inline void CheckConstants(const std::vector<zq::platform::gfx::ShaderConstant>& constants)
{
    using zq::platform::gfx::CShaderText;
    using zq::platform::gfx::ShaderConstant;
    uint32_t next[2] = {0, 0};
    for (const ShaderConstant& c : constants) {
        if (c.set != ShaderConstant::Float4 && c.set != ShaderConstant::Sampler)
            std::abort();
        if (c.index != next[c.set]++)
            std::abort();
        if (c.columns < 1 || c.columns > 4 || (c.set == ShaderConstant::Sampler && c.columns != 1))
            std::abort();
        if (c.name.empty() || (c.name[0] >= '0' && c.name[0] <= '9'))
            std::abort();
    }
    if (next[ShaderConstant::Float4] > CShaderText::kFloatRegisters ||
        next[ShaderConstant::Sampler] > CShaderText::kSamplers)
        std::abort();
}

// The input is "<profile>\n<entry function>\n<shader text>". Returns whether the text was prepared
// and its constants scanned. Any memory fault or broken promise aborts.
inline bool CheckShaderTextInput(const uint8_t* data, std::size_t size)
{
    using zq::platform::gfx::CShaderText;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\n');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
    if (second == std::string::npos)
        return false;
    const std::string profile = input.substr(0, first);
    const std::string function = input.substr(first + 1, second - first - 1);
    // An exact-size copy, so the sanitizer sees every byte past the text.
    const size_t length = size - second - 1;
    const auto text = ExactCopy<char>(data + second + 1, length);

    std::string source, errors;
    std::vector<zq::platform::gfx::ShaderConstant> constants;
    // Whatever the text, scanning it raw must hold to the same rules.
    if (CShaderText::ScanConstants(std::string(text.get(), length), constants, errors))
        CheckConstants(constants);
    if (!CShaderText::Prepare(text.get(), static_cast<uint32_t>(length), function.c_str(), profile.c_str(),
                              source, errors)) {
        if (errors.empty() || !source.empty())
            std::abort();
        return false;
    }
    // A text without a version of its own follows the lines put before it whole, the profile's
    // version first; one with its own keeps it (and what precedes it) at the start.
    if (!errors.empty())
        std::abort();
    const std::string body(text.get(), length);
    const size_t start = body.find_first_not_of(" \t\r\n");
    const bool own = start != std::string::npos && body.compare(start, 8, "#version") == 0;
    if (!own) {
        const int version = CShaderText::Version(source);
        if ((version != 110 && version != 120) || source.size() <= length ||
            source.compare(source.size() - length, length, body) != 0)
            std::abort();
    } else if (source.compare(0, start + 8, body, 0, start + 8) != 0) {
        std::abort();
    }
    if (!CShaderText::ScanConstants(source, constants, errors))
        return false;
    CheckConstants(constants);
    return true;
}

} // namespace zqfuzz
