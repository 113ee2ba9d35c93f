#pragma once

#include <cstddef>
#include <cstdint>

namespace zq::graphics {

// One glyph of a font image: 36 bytes, little-endian, as stored in the font caches.
struct FontGlyph {
    uint16_t code;
    uint16_t advance;
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    float u1;
    float v1;
    float u2;
    float v2;
    uint32_t kernCount;
    uint32_t kernOffset; // from the start of the image
};
static_assert(sizeof(FontGlyph) == 36, "glyph records are 36 bytes");

// A kerning entry: the amount added to the pen when the glyph follows the character.
struct FontKerning {
    uint16_t previous;
    int16_t amount;
};
static_assert(sizeof(FontKerning) == 4, "kerning entries are 4 bytes");

// The header of a font image: tag, total size, the nine metrics and the glyph count.
struct FontImageHeader {
    uint32_t tag;
    uint32_t size;
    int32_t pixHeight;
    int32_t space;
    int32_t lineGap;
    int32_t symbolGap;
    int32_t baseline;
    int32_t paddingLeft;
    int32_t paddingRight;
    int32_t paddingTop;
    int32_t paddingBottom;
    uint32_t glyphCount;
};
static_assert(sizeof(FontImageHeader) == 48, "the header is 48 bytes");

// The compact block a font reads its metrics, glyphs and kerning from; the same bytes are the
// ".bindump" cache of a font description file.
class CFontImage {
public:
    static constexpr uint32_t kTag = 0x01544E46; // "FNT", revision 1

    // Whether the bytes are an image every reader can use in place: the tag, the stored size equal
    // to the byte count, the glyph table and every glyph's kerning run inside the block and at
    // 4-byte offsets, glyph codes strictly ascending and each run sorted by the preceding code.
    // The block must start at a 4-byte boundary.
    static bool Check(const uint8_t* data, std::size_t size);

    static const FontImageHeader* Header(const uint8_t* image)
    {
        return reinterpret_cast<const FontImageHeader*>(image);
    }
    static const FontGlyph* Glyphs(const uint8_t* image)
    {
        return reinterpret_cast<const FontGlyph*>(image + sizeof(FontImageHeader));
    }
    static const FontKerning* Kerning(const uint8_t* image, const FontGlyph& glyph)
    {
        return reinterpret_cast<const FontKerning*>(image + glyph.kernOffset);
    }
};

} // namespace zq::graphics
