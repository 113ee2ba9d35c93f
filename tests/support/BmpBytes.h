#pragma once

#include <cstdint>
#include <string>

namespace zqtest {

// A BMP file for tests: the 14-byte file header, an info header of infoSize bytes (12: the core
// header, 16-bit sizes; else 40 or more, the bytes past the first 40 zero), then the pixel data as
// given. The file header names the pixel data right after the info header unless pixelOffset is set.
struct BmpFile
{
    uint32_t infoSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    std::string pixels;
    int64_t pixelOffset = -1;
};

inline std::string WriteBmp(const BmpFile& file)
{
    std::string bytes(14 + file.infoSize, '\0');
    const auto put = [&bytes](std::size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<uint32_t>(bytes.size() + file.pixels.size()), 4);
    put(10, file.pixelOffset >= 0 ? static_cast<uint32_t>(file.pixelOffset) : 14 + file.infoSize, 4);
    put(14, file.infoSize, 4);
    if (file.infoSize == 12) {
        put(18, static_cast<uint32_t>(file.width), 2);
        put(20, static_cast<uint32_t>(file.height), 2);
        put(22, 1, 2);
        put(24, file.bitCount, 2);
    } else {
        put(18, static_cast<uint32_t>(file.width), 4);
        put(22, static_cast<uint32_t>(file.height), 4);
        put(26, 1, 2);
        put(28, file.bitCount, 2);
        put(30, file.compression, 4);
    }
    return bytes + file.pixels;
}

} // namespace zqtest
