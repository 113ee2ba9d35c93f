/*
 * Turns RGBA pixels into PNG bytes with libpng's simplified writer, run twice over the same
 * png_image: once with no buffer to learn the size, then into a string of that size.
 */
#include "tools/zqfontgen/PngEncoder.h"

#include <png.h>

namespace zq::tools {

bool CPngEncoder::Encode(int width, int height, const std::vector<uint8_t>& rgba, std::string& png,
                         std::string& error)
{
    // Checked first, since libpng reads width × height × 4 bytes from rgba.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;

    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) || size == 0) {
        error = std::string("libpng: ") + image.message;
        png_image_free(&image);
        return false;
    }
    png.assign(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        error = std::string("libpng: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // Trimmed to the size the second call reports having written.
    png.resize(size);
    return true;
}

} // namespace zq::tools
