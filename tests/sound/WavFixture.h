#pragma once

// Tiny sound files made in code: 16-bit PCM WAV images whose samples are exact binary fractions, so
// that decoded floats (sample / 32768) compare exactly.

#include <cstdint>
#include <string>
#include <vector>

namespace zqtest {

// Interleaved samples in -1..1 (multiples of 1/32768 stay exact).
inline std::string MakeWav(const std::vector<float>& samples, uint32_t channels, uint32_t rate)
{
    std::string out;
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (float s : samples) {
        float scaled = s * 32768.0f;
        if (scaled > 32767.0f)
            scaled = 32767.0f;
        if (scaled < -32768.0f)
            scaled = -32768.0f;
        u16(static_cast<uint16_t>(static_cast<int16_t>(scaled)));
    }
    return out;
}

// n mono frames of a constant value.
inline std::string MakeConstantWav(float value, std::size_t frames, uint32_t rate = 44100)
{
    return MakeWav(std::vector<float>(frames, value), 1, rate);
}

} // namespace zqtest
