#pragma once

// The start every fuzz check shares: the input copied into a block of its own size.

#include <cstdint>
#include <cstring>
#include <memory>

namespace zqfuzz {

// The bytes in a block of exactly their size (char or uint8_t, as the reader takes them), so that the
// sanitizer sees every byte read past their end; new[] aligns it for any type read from it.
template <typename T>
std::unique_ptr<T[]> ExactCopy(const uint8_t* data, std::size_t size)
{
    static_assert(sizeof(T) == 1, "a copy of bytes");
    std::unique_ptr<T[]> copy(new T[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    return copy;
}

} // namespace zqfuzz
