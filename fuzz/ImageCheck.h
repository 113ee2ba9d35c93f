#pragma once

// One input of the picture fuzz targets. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/images/ through it.

#include "engine/graphics/ImageBuffer.h"
#include "engine/graphics/JPEGDecoder.h"
#include "engine/graphics/PNGDecoder.h"
#include "engine/graphics/PVRImage.h"
#include "engine/platform/win/BmpPicture.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <SDL.h>

namespace zqfuzz {

enum class PictureKind
{
    PNG,
    JPEG,
    PVR,
    PVRLZO,
    BMP
};

// Where the bytes read are summed to, so that reading them cannot be left out.
inline volatile uint32_t g_PictureSink = 0;

// Decodes the bytes as that kind of picture. An accepted picture must have every pixel readable
// and agree with its header read; an accepted PVR must hold the bytes a texture upload of its
// first level reads; an accepted BMP must be of the size its headers claim, a size the file backs
// (its rows in the file, or a run-length coded icon's size). Returns whether the picture was
// accepted; any memory fault or broken promise aborts.
inline bool CheckPictureInput(PictureKind kind, const uint8_t* data, std::size_t size)
{
    using namespace zq::misc::imagelib;
    const auto copy = ExactCopy<uint8_t>(data, size);
    uint32_t sum = 0;

    if (kind == PictureKind::PVR || kind == PictureKind::PVRLZO) {
        CPVRImage image;
        if (!image.LoadFromMemory(copy.get(), size, kind == PictureKind::PVRLZO))
            return false;
        const uint8_t* pixels = image.GetPixels();
        if (kind == PictureKind::PVR && pixels + image.GetPixelBytes() > copy.get() + size)
            std::abort();
        // What the texture's lock-and-copy reads for the format code, by its bits per pixel.
        static const uint32_t kBitsPerPixel[16] = {0, 32, 32, 16, 16, 16, 16, 16, 4, 2, 4, 4, 8, 8, 8, 8};
        const uint32_t code = image.GetFormatCode();
        if (code == 0 || code > 15)
            std::abort();
        const uint64_t w = image.GetWidth();
        const uint64_t h = image.GetHeight();
        const uint64_t bpp = kBitsPerPixel[code];
        const bool dxt = code == 11 || code == 13 || code == 15;
        const uint64_t upload = dxt ? bpp * w / 2 * (h / 4) : bpp * w / 8 * h;
        if (upload > image.GetPixelBytes())
            std::abort();
        for (std::size_t i = 0; i < image.GetPixelBytes(); ++i)
            sum += pixels[i];
        g_PictureSink = sum;
        return true;
    }

    if (kind == PictureKind::BMP) {
        using zq::platform::CBmpPicture;
        std::string reason;
        SDL_Surface* surface = CBmpPicture::Load(copy.get(), size, reason);
        if (!surface)
            return false;
        CBmpPicture::Header header;
        if (CBmpPicture::Check(copy.get(), size, &header) != CBmpPicture::Error::None)
            std::abort();
        const int64_t rows = header.height < 0 ? -header.height : header.height;
        if (surface->w != header.width || surface->h != rows)
            std::abort();
        const bool runLength =
            header.compression == CBmpPicture::BI_RLE8 || header.compression == CBmpPicture::BI_RLE4;
        if (runLength ? header.width > CBmpPicture::kMaxRunLengthSide || rows > CBmpPicture::kMaxRunLengthSide
                      : header.pixelOffset + header.stride * static_cast<uint64_t>(rows) > size)
            std::abort();
        const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
        for (std::size_t i = 0; i < static_cast<std::size_t>(surface->pitch) * surface->h; ++i)
            sum += pixels[i];
        g_PictureSink = sum;
        SDL_FreeSurface(surface);
        return true;
    }

    if (size > std::numeric_limits<uint32_t>::max())
        return false;
    const auto size32 = static_cast<uint32_t>(size);
    uint32_t width = 0;
    uint32_t height = 0;
    ImageBuffer image;
    bool header = false;
    bool decoded = false;
    if (kind == PictureKind::PNG) {
        header = CPNGDecoder().ReadHeader(copy.get(), size32, width, height);
        decoded = CPNGDecoder().Decode(copy.get(), size32, image);
    } else {
        header = CJPEGDecoder().ReadHeader(copy.get(), size32, width, height);
        decoded = CJPEGDecoder().Decode(copy.get(), size32, image);
    }
    if (!decoded)
        return false;
    if (!header || image.width != width || image.height != height || !IsImageSizeAllowed(width, height))
        std::abort();
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        sum += image.pixels[i];
    g_PictureSink = sum;
    return true;
}

} // namespace zqfuzz
