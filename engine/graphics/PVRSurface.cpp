/*
 * Copies a checked PVR picture's first level into an existing surface of the same size and format.
 * A picture that differs is refused with a log line, so the copy never reads past the picture.
 */
#include "engine/graphics/PVRSurface.h"

#include "engine/core/Log.h"
#include "engine/graphics/PVRImage.h"
#include "engine/graphics/Surface.h"

namespace zq::misc::imagelib {

bool LoadPVRSurface(const char* path, graphics::CSurface* surface)
{
    if (!path || !*path || !surface)
        return false;
    CPVRImage image;
    if (!image.Load(path))
        return false;
    diag::CLog& log = diag::CLog::Instance();
    if (image.GetWidth() != surface->GetWidth() || image.GetHeight() != surface->GetHeight()) {
        log.Print("imagelib", diag::LogError, "PVR \"%s\" is %ux%u, its surface %ux%u: not loaded", path,
                  image.GetWidth(), image.GetHeight(), surface->GetWidth(), surface->GetHeight());
        return false;
    }
    // The surface's format comes from its declaration, which may not be the file's any more.
    const uint8_t code = surface->GetFormat();
    const uint64_t bits = graphics::CSurface::BitsPerPixel(code);
    // Bytes the surface's copy will read, taken from the surface's own format. With 4 bits, a
    // 64x64 block picture gives 4*64/2*(64/4) = 2048; a plain one with 32 bits gives 32*64/8*64 =
    // 16384.
    const uint64_t copied = graphics::CSurface::IsBlockFormat(code)
                                ? bits * image.GetWidth() / 2 * (image.GetHeight() / 4)
                                : bits * image.GetWidth() / 8 * image.GetHeight();
    // The copy must not read past the first level the image holds.
    if (image.GetFormatCode() != code || copied > image.GetPixelBytes()) {
        log.Print("imagelib", diag::LogError, "PVR \"%s\" has the format code %u, its surface %u: not loaded",
                  path, image.GetFormatCode(), code);
        return false;
    }
    return surface->CopyBits(image.GetPixels(), surface->GetWidth(), surface->GetHeight());
}

} // namespace zq::misc::imagelib
