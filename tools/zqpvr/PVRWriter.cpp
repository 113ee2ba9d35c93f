/*
 * Turns A8R8G8B8 pixels into a PVR file. One table of pixel types gives each type's bit count and
 * component masks. EncodePixels packs each pixel's components under those masks, BuildPVR writes
 * the header from the same row ahead of the pixel bytes, and PackLZO wraps a finished file in an
 * LZO1X-1 stream followed by two size fields. Rows without a name are known to BuildPVR but
 * refused by EncodePixels and TypeFromName.
 */
#include "tools/zqpvr/PVRWriter.h"

#include <lzo/lzo1x.h>

#include <limits>
#include <vector>

namespace zq::tools {

namespace {

struct TypeInfo
{
    uint32_t type;
    const char* name; // null for the types the writer cannot encode
    uint32_t bitCount;
    uint32_t red, green, blue, alpha; // masks of the little-endian pixel value
};

// The type numbers are unique, so Find's linear scan returns the one matching row. The nameless
// rows still give BuildPVR a bit count.
const TypeInfo kTypes[] = {
    {0, "argb4444", 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {1, "argb1555", 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {2, "rgb565", 16, 0xF800, 0x07E0, 0x001F, 0},
    {5, "argb8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {16, "rgba4444", 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {17, "rgba5551", 16, 0xF800, 0x07C0, 0x003E, 0x0001},
    {18, "rgba8888", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {19, "rgb565gl", 16, 0xF800, 0x07E0, 0x001F, 0},
    {24, nullptr, 2, 0, 0, 0, 0},
    {25, nullptr, 4, 0, 0, 0, 0},
    {32, nullptr, 4, 0, 0, 0, 0},
    {34, nullptr, 8, 0, 0, 0, 0},
    {36, nullptr, 8, 0, 0, 0, 0},
    {54, nullptr, 4, 0, 0, 0, 0},
};

// Both flags are ORed into the same header word as the type number.
const uint32_t kFlagMipMaps = 0x100;
const uint32_t kFlagAlpha = 0x8000;

const TypeInfo* Find(uint32_t type)
{
    for (const TypeInfo& info : kTypes)
        if (info.type == type)
            return &info;
    return nullptr;
}

// The component's top bits placed under the mask.
uint32_t Place(uint32_t component, uint32_t mask)
{
    // A zero mask, such as rgb565's alpha, places nothing. It must return early because
    // __builtin_ctz is undefined for zero.
    if (!mask)
        return 0;
    const int shift = __builtin_ctz(mask);
    const int bits = __builtin_popcount(mask);
    // Example: component 0xAB under mask 0x0F00 gives shift 8 and 4 bits, so 0xAB >> 4 = 0xA,
    // placed as 0x0A00.
    return (component >> (8 - bits)) << shift;
}

// Lowest byte first: 52 is appended as 34 00 00 00.
void AppendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

} // namespace

// The match is exact and case-sensitive. Nameless rows are skipped, so block-compressed types can
// never be chosen by name.
bool CPVRWriter::TypeFromName(const std::string& name, uint32_t& type)
{
    for (const TypeInfo& info : kTypes) {
        if (info.name && name == info.name) {
            type = info.type;
            return true;
        }
    }
    return false;
}

std::string CPVRWriter::TypeNames()
{
    std::string names;
    // The names come out in table order.
    for (const TypeInfo& info : kTypes) {
        if (!info.name)
            continue;
        if (!names.empty())
            names += ' ';
        names += info.name;
    }
    return names;
}

bool CPVRWriter::EncodePixels(const uint32_t* pixels, std::size_t count, uint32_t type, std::string& bytes)
{
    const TypeInfo* info = Find(type);
    // On false, bytes is left as it was.
    if (!info || !info->name)
        return false;
    bytes.clear();
    bytes.reserve(count * info->bitCount / 8);
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t argb = pixels[i];
        // Example for rgb565: 0x80FF4020 gives red 0xFF → 0xF800, green 0x40 → 0x0200, blue 0x20 →
        // 0x0004 and no alpha, so the value is 0xFA04, written as 04 FA.
        const uint32_t value = Place(argb >> 16 & 0xFF, info->red) | Place(argb >> 8 & 0xFF, info->green) |
                               Place(argb & 0xFF, info->blue) | Place(argb >> 24, info->alpha);
        // Only 2 or 4 bytes per pixel here, because every named row has 16 or 32 bits.
        for (uint32_t b = 0; b < info->bitCount / 8; ++b)
            bytes.push_back(static_cast<char>(value >> (8 * b)));
    }
    return true;
}

std::string CPVRWriter::BuildPVR(uint32_t width, uint32_t height, uint32_t type, const std::string& pixels,
                                 uint32_t mipMapCount, uint32_t surfaceCount)
{
    const TypeInfo* info = Find(type);
    uint32_t flags = type;
    if (mipMapCount)
        flags |= kFlagMipMaps;
    // A type outside the table gets zero for its bit count and masks, and no alpha flag.
    if (info && info->alpha)
        flags |= kFlagAlpha;
    std::string file;
    // 52 is the header's own size: eleven u32 fields, the four-byte magic and the surface count,
    // 13 × 4 bytes.
    AppendU32(file, 52);
    AppendU32(file, height);
    AppendU32(file, width);
    AppendU32(file, mipMapCount);
    AppendU32(file, flags);
    // The byte count of pixels, whatever levels or surfaces they hold.
    AppendU32(file, static_cast<uint32_t>(pixels.size()));
    AppendU32(file, info ? info->bitCount : 0);
    AppendU32(file, info ? info->red : 0);
    AppendU32(file, info ? info->green : 0);
    AppendU32(file, info ? info->blue : 0);
    AppendU32(file, info ? info->alpha : 0);
    file += "PVR!";
    AppendU32(file, surfaceCount);
    file += pixels;
    return file;
}

bool CPVRWriter::PackLZO(const std::string& file, std::string& packed)
{
    // Files under 4 GiB keep both trailing sizes within a u32. The library is initialised on every
    // call.
    if (file.size() >= std::numeric_limits<uint32_t>::max() || lzo_init() != LZO_E_OK)
        return false;
    // The library's worst case for incompressible input.
    std::vector<unsigned char> out(file.size() + file.size() / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // On input this is the capacity of out; the compressor replaces it with the length it wrote.
    lzo_uint length = out.size();
    if (lzo1x_1_compress(reinterpret_cast<const unsigned char*>(file.data()), file.size(), out.data(),
                         &length, work.data()) != LZO_E_OK)
        return false;
    packed.assign(reinterpret_cast<const char*>(out.data()), length);
    // The stream's length comes first, then the unpacked file's size.
    AppendU32(packed, static_cast<uint32_t>(length));
    AppendU32(packed, static_cast<uint32_t>(file.size()));
    return true;
}

} // namespace zq::tools
