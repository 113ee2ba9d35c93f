/*
 * Chooses a PNG or JPEG decoder from the path's extension. It then runs either a header read or a
 * full file decode, copying that decoder's damage or failure text to the caller.
 */
#include "engine/graphics/ImageFile.h"

#include "engine/graphics/JPEGDecoder.h"
#include "engine/graphics/PNGDecoder.h"

#include <strings.h>

#include <cstring>

namespace zq::misc::imagelib {

namespace {

enum class Kind
{
    None,
    PNG,
    JPEG
};

Kind KindOf(const char* path)
{
    // strrchr takes the last dot, so "a.b.PNG" gives ".PNG" → PNG. A path with no dot, or a null
    // path, gives None.
    const char* point = path ? std::strrchr(path, '.') : nullptr;
    if (!point)
        return Kind::None;
    if (strcasecmp(point, ".png") == 0)
        return Kind::PNG;
    if (strcasecmp(point, ".jpg") == 0)
        return Kind::JPEG;
    return Kind::None;
}

} // namespace

bool GetImageFileInfo(const char* path, uint32_t& width, uint32_t& height)
{
    switch (KindOf(path)) {
    case Kind::PNG:
        return CPNGDecoder().ReadFileHeader(path, width, height);
    case Kind::JPEG:
        return CJPEGDecoder().ReadFileHeader(path, width, height);
    case Kind::None:
        break;
    }
    return false;
}

bool LoadImageFile(const char* path, ImageBuffer& image, std::string* damage, std::string* failure)
{
    // Both decoders live on the stack for the whole call, so the chosen pointer stays valid for
    // GetDamage and GetFailure.
    CPNGDecoder png;
    CJPEGDecoder jpeg;
    CImageDecoder* decoder = nullptr;
    switch (KindOf(path)) {
    case Kind::PNG:
        decoder = &png;
        break;
    case Kind::JPEG:
        decoder = &jpeg;
        break;
    case Kind::None:
        break;
    }
    // An unknown extension leaves decoder null: the result is false and both outputs are emptied.
    const bool decoded = decoder && decoder->DecodeFile(path, image);
    if (damage)
        *damage = decoded ? decoder->GetDamage() : std::string();
    if (failure)
        *failure = decoder && !decoded ? decoder->GetFailure() : std::string();
    return decoded;
}

} // namespace zq::misc::imagelib
