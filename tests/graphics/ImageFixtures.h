#pragma once

// Pictures written at test time with libpng and libjpeg, the byte surgery the refusal tests need,
// and a log the tests can read back.

#include "engine/graphics/ImageDecoder.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zqtest {

struct PNGPicture
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = 6; // PNG_COLOR_TYPE_RGBA
    int bitDepth = 8;
    bool interlaced = false;
    // Channel values row by row (grey 1, grey+alpha 2, RGB 3, RGBA 4 or a palette index per pixel).
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;      // r, g, b per entry
    std::vector<uint8_t> transparency; // alpha per palette entry
    std::vector<uint16_t> colourKey;   // the transparent grey or r, g, b of a picture without alpha
};

// The file's bytes; empty when libpng refuses the picture.
std::string WritePNG(const PNGPicture& picture);

struct JPEGPicture
{
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 3; // of the samples: 1 grey, 3 RGB, 4 CMYK
    bool ycck = false;  // a four-component picture stored as YCCK rather than CMYK
    bool progressive = false;
    std::vector<uint8_t> samples;
};

// The file's bytes at quality 95; empty when libjpeg refuses the picture.
std::string WriteJPEG(const JPEGPicture& picture);

// Offset of the first chunk of that type (its length field), or npos.
std::size_t FindPNGChunk(const std::string& png, const char* type);
// Recomputes the CRC of the chunk at that offset after its data was changed.
void FixPNGChunkCRC(std::string& png, std::size_t offset);
// Rewrites the size in IHDR (CRC kept valid).
void SetPNGSize(std::string& png, uint32_t width, uint32_t height);
// Rewrites the size in the first SOF marker.
void SetJPEGSize(std::string& jpeg, uint16_t width, uint16_t height);

inline const uint8_t* BytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

inline uint32_t Size32(const std::string& s)
{
    return static_cast<uint32_t>(s.size());
}

// A damaged or whole picture and the damage its decoder is to tell: the text GetDamage starts with,
// "" for none.
struct DamageCase
{
    const char* what;
    std::string bytes;
    const char* damage;
};

// Decodes the case's picture with the decoder, which must make a picture and tell the damage; the
// decoder of that kind ("JPEG", "PNG") warns in the log when warned says so.
void ExpectDamageTold(zq::misc::imagelib::CImageDecoder& decoder, const DamageCase& c, const char* kind,
                      bool warned, zq::misc::imagelib::ImageBuffer& image);

} // namespace zqtest
