#pragma once

#include "engine/graphics/ImageBuffer.h"

#include <cstdint>
#include <string>

namespace zq::misc::imagelib {

// Both pick the decoder by the text after the path's last '.', compared case-insensitively:
// "png" or "jpg"; any other extension, or none, gives false. The file comes through the resource
// pack (or a loose file); a missing file gives false; a damaged one is logged by its decoder.

// Reads only the header: the picture's size.
bool GetImageFileInfo(const char* path, uint32_t& width, uint32_t& height);

// Decodes the whole picture into the buffer; the buffer is left as it was on failure. A damage
// gets the decoder's GetDamage of a picture decoded (empty when it decoded whole); a failure, its
// GetFailure of one refused (empty when it decoded, or was not there).
bool LoadImageFile(const char* path, ImageBuffer& image, std::string* damage = nullptr,
                   std::string* failure = nullptr);

} // namespace zq::misc::imagelib
