#pragma once

#include <cstdint>

namespace zq::misc::imagelib {

// The largest picture the decoders accept: each side at most kMaxImageSide pixels and at most
// kMaxImagePixels pixels in all, so width × height × 4 always fits a u32 (256 MiB at most).
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint32_t kMaxImagePixels = 1u << 26;

// Whether a picture of that size may be decoded (a zero side is refused too).
bool IsImageSizeAllowed(uint32_t width, uint32_t height);

// A decoded picture: width × height 32-bit A8R8G8B8 values (0xAARRGGBB), row by row, allocated with
// malloc and freed by the destructor.
struct ImageBuffer
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t* pixels = nullptr;

    ImageBuffer() = default;
    ~ImageBuffer();
    ImageBuffer(ImageBuffer&& other) noexcept;
    ImageBuffer& operator=(ImageBuffer&& other) noexcept;
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Replaces the content with an uninitialised picture of that size; false (content kept) when
    // the size is not allowed or memory runs out.
    bool Allocate(uint32_t newWidth, uint32_t newHeight);
    void Swap(ImageBuffer& other) noexcept;
    void Reset();

    uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

} // namespace zq::misc::imagelib
