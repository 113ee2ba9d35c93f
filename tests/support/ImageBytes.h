#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace zqtest {

// A declaration loader's image as bytes.
template <typename Loader> std::string ImageBytes(const Loader& loader)
{
    return std::string(reinterpret_cast<const char*>(loader.GetData()), loader.GetSize());
}

// The value of type T stored at the offset; a read past the image fails the test and gives T().
template <typename T> T At(const std::string& image, size_t offset)
{
    T value{};
    EXPECT_LE(offset + sizeof(T), image.size());
    if (offset + sizeof(T) <= image.size())
        std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

// The text of a fixed string stored at the offset: u16 length, u16 capacity, u16 hash, u16 unused, text.
inline std::string NameAt(const std::string& image, size_t offset)
{
    return std::string(image.data() + offset + 8, At<uint16_t>(image, offset));
}

} // namespace zqtest
