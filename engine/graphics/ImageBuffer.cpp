/*
 * Checks picture sizes against the limits and owns the malloc'd pixel block of an ImageBuffer.
 * Moves swap contents, and move assignment calls Reset first, so the source ends empty and the
 * target's old pixels are freed. Allocate swaps in a new block only after it has been obtained, so
 * a refused or failed Allocate keeps the old picture.
 */
#include "engine/graphics/ImageBuffer.h"

#include <cstdlib>
#include <utility>

namespace zq::misc::imagelib {

bool IsImageSizeAllowed(uint32_t width, uint32_t height)
{
    // The 64-bit product cannot overflow. For example, 16384×16384 passes each side check but
    // gives 268,435,456 pixels, more than 2^26, so it is refused.
    return width != 0 && height != 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<uint64_t>(width) * height <= kMaxImagePixels;
}

ImageBuffer::~ImageBuffer()
{
    std::free(pixels);
}

ImageBuffer::ImageBuffer(ImageBuffer&& other) noexcept
{
    // Default member initialisers leave this buffer empty, so the swap hands the source back 0, 0
    // and null.
    Swap(other);
}

ImageBuffer& ImageBuffer::operator=(ImageBuffer&& other) noexcept
{
    // Without this guard, Reset would free this buffer's own pixels before swapping with itself.
    if (this != &other) {
        Reset();
        Swap(other);
    }
    return *this;
}

bool ImageBuffer::Allocate(uint32_t newWidth, uint32_t newHeight)
{
    if (!IsImageSizeAllowed(newWidth, newHeight))
        return false;
    // Within the limits, this is at most 2^26 × 4 = 2^28 bytes, so the size_t product fits.
    auto* block = static_cast<uint32_t*>(std::malloc(static_cast<std::size_t>(newWidth) * newHeight * 4));
    if (!block)
        return false;
    // The old block is freed only once the new one exists, so a failed malloc keeps the content.
    std::free(pixels);
    pixels = block;
    width = newWidth;
    height = newHeight;
    return true;
}

void ImageBuffer::Swap(ImageBuffer& other) noexcept
{
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(pixels, other.pixels);
}

void ImageBuffer::Reset()
{
    std::free(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
}

} // namespace zq::misc::imagelib
