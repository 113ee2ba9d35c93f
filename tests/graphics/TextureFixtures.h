#pragma once

#include "support/CurrentFolder.h"

// Pictures and texture declarations made at test time for the texture manager, the declarations
// and the alpha cache.

#include <cstdint>
#include <string>
#include <vector>

namespace zqtest {

// A pattern with every kind of alpha: pixel (x, y) is transparent on a diagonal band, half
// transparent beside it and opaque elsewhere; the colour follows the position.
uint32_t PatternPixel(uint32_t x, uint32_t y);
std::vector<uint32_t> PatternPixels(uint32_t width, uint32_t height);
std::vector<uint32_t> SolidPixels(uint32_t width, uint32_t height, uint32_t argb);

// Files of 0xAARRGGBB pixels: an RGBA PNG; an RGB JPEG (alpha dropped); a PVR of an uncompressed
// type (5 ARGB 8888, 2 RGB 565, 0 ARGB 4444 ...), LZO-packed on request.
std::string PNGFile(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
std::string JPEGFile(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
std::string PVRFile(uint32_t width, uint32_t height, uint32_t type, const std::vector<uint32_t>& argb,
                    bool lzo = false);

// A resources.xml around the text between the surfaces and the groups.
std::string ResourcesXml(const std::string& surfaces, const std::string& groups);


} // namespace zqtest
