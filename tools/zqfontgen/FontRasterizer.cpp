/*
 * Loads a TrueType or OpenType face from memory with FreeType, checks it and sets it to a pixel
 * size. It turns glyphs into 8-bit coverage bitmaps with their placement, and gives the face's
 * vertical metrics and kerning in whole pixels. Open must succeed before Render, HasGlyph or
 * GetKerning give anything. Each failure keeps its reason through Fail for GetError. The face
 * reads from m_FontBytes, which stays alive until Close frees the face and the library.
 */
#include "tools/zqfontgen/FontRasterizer.h"

#include "engine/platform/sys/FileSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>

namespace zq::tools {

namespace {

// FreeType's own words for its error codes, which this build of the library does not keep.
struct FreeTypeError
{
    int code;
    const char* text;
};
// clang-format off
#undef FTERRORS_H_
// With its include guard undefined, the errors header is read again, and these macros expand each
// error definition into a {value, text} entry, ending with a null text.
#define FT_ERRORDEF(code, value, text) {value, text},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const FreeTypeError kFreeTypeErrors[] =
#include FT_ERRORS_H
    // clang-format on

    const char * FreeTypeReason(FT_Error error)
{
    // Scans the table in order; the terminator's null text never matches, so a code that is not
    // listed gives "unknown error".
    for (const FreeTypeError& known : kFreeTypeErrors) {
        if (known.text && known.code == error)
            return known.text;
    }
    return "unknown error";
}

// 26.6 fixed point to whole pixels.
long Floor26(long value)
{
    // Rounds toward negative infinity for both signs: 65 gives 1, and -1 gives -1 where plain
    // division would give 0.
    return value >= 0 ? value / 64 : -((-value + 63) / 64);
}

long Ceil26(long value)
{
    // The ceiling, by symmetry: 65 gives 2 and 64 gives 1.
    return -Floor26(-value);
}

long Round26(long value)
{
    // Adds half a pixel, then floors, so 32 gives 1 and 31 gives 0.
    return Floor26(value + 32);
}

std::string CodeText(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

uint32_t Big32(const std::string& bytes, size_t at)
{
    // Reads big-endian, as sfnt files store their numbers; CutTables checks that at + 4 lies
    // within the bytes before each call.
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// FreeType opens a TrueType or OpenType file cut short without a word: it drops the tables that lie
// past the end (kerning, say) and renders from the others. Empty when the table directory of the
// first face, and every table it lists, lie inside the bytes; otherwise what is cut.
std::string CutTables(const std::string& bytes)
{
    uint64_t directory = 0;
    // A collection's header gives the offset of its first face's directory at byte 12; a single
    // face starts its directory at 0.
    if (bytes.size() >= 16 && bytes.compare(0, 4, "ttcf") == 0)
        directory = Big32(bytes, 12);
    if (directory + 12 > bytes.size())
        return "its table directory";
    // The table count is the upper 16 bits of the word that follows the version.
    const uint64_t count = Big32(bytes, directory + 4) >> 16;
    if (directory + 12 + count * 16 > bytes.size())
        return "its table directory";
    for (uint64_t i = 0; i < count; ++i) {
        const size_t record = directory + 12 + i * 16;
        // Each 16-byte record holds the tag, a checksum, then the offset at 8 and the length at
        // 12; the sum is taken in 64 bits so that it cannot wrap past the size check.
        if (uint64_t(Big32(bytes, record + 8)) + Big32(bytes, record + 12) > bytes.size())
            return "its table '" + bytes.substr(record, 4) + "'";
    }
    return std::string();
}

} // namespace

CFontRasterizer::CFontRasterizer() = default;

CFontRasterizer::~CFontRasterizer()
{
    Close();
}

void CFontRasterizer::Close()
{
    // The face is freed before the library that made it, and the bytes are cleared only after the
    // face, which reads from them, is gone.
    if (m_Face)
        FT_Done_Face(m_Face);
    if (m_Library)
        FT_Done_FreeType(m_Library);
    m_Face = nullptr;
    m_Library = nullptr;
    m_FontBytes.clear();
}

bool CFontRasterizer::Fail(const std::string& error)
{
    m_Error = error;
    return false;
}

bool CFontRasterizer::Open(const std::string& path, int pixelSize)
{
    // Releases any earlier face, so one rasterizer can open fonts in turn; whatever a failed Open
    // leaves behind is freed by Close or the destructor.
    Close();
    // Read here, not opened by FreeType, so that only a regular file is taken.
    std::string reason;
    if (!platform::ReadWholeFile(path, m_FontBytes, &reason))
        return Fail("cannot read " + path + ": " + reason);
    if (FT_Init_FreeType(&m_Library) != 0) {
        m_Library = nullptr;
        return Fail("cannot start FreeType");
    }
    if (const FT_Error error =
            FT_New_Memory_Face(m_Library, reinterpret_cast<const FT_Byte*>(m_FontBytes.data()),
                               static_cast<FT_Long>(m_FontBytes.size()), 0, &m_Face)) {
        m_Face = nullptr;
        return Fail("cannot read the font " + path + " (" + FreeTypeReason(error) + ")");
    }
    if (!FT_IS_SCALABLE(m_Face))
        return Fail("the font " + path + " has no outlines");
    const std::string cut = FT_IS_SFNT(m_Face) ? CutTables(m_FontBytes) : std::string();
    if (!cut.empty())
        return Fail("the font " + path + " is cut short: " + cut + " ends past the end of the file");
    if (FT_Select_Charmap(m_Face, FT_ENCODING_UNICODE) != 0)
        return Fail("the font " + path + " has no Unicode character map");
    if (FT_Set_Pixel_Sizes(m_Face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return Fail("the font " + path + " cannot be set to " + std::to_string(pixelSize) + " pixels");

    const FT_Size_Metrics& metrics = m_Face->size->metrics;
    // FreeType's descender is negative below the baseline, so it is negated; both values are
    // rounded outward and kept at 0 or more.
    m_Ascender = static_cast<int>(std::max(0L, Ceil26(metrics.ascender)));
    m_Descender = static_cast<int>(std::max(0L, Ceil26(-metrics.descender)));
    m_LineHeight = static_cast<int>(Round26(metrics.height));
    // The underline position, in font units and negative below the baseline, is scaled to 26.6
    // pixels; the drop is kept at one pixel or more.
    const long underline = FT_MulFix(m_Face->underline_position, metrics.y_scale);
    m_UnderlineDrop = static_cast<int>(std::max(1L, Round26(-underline)));
    return true;
}

bool CFontRasterizer::HasGlyph(uint32_t code) const
{
    return m_Face && FT_Get_Char_Index(m_Face, code) != 0;
}

bool CFontRasterizer::Render(uint32_t code, RasterGlyph& glyph, int maxSide)
{
    if (!m_Face)
        return Fail("no font is open");
    const FT_UInt index = FT_Get_Char_Index(m_Face, code);
    if (index == 0)
        return Fail("the font has no glyph for " + CodeText(code));
    if (FT_Load_Glyph(m_Face, index, FT_LOAD_DEFAULT) != 0)
        return Fail("FreeType cannot render " + CodeText(code));
    const FT_GlyphSlot slot = m_Face->glyph;
    const auto tooLarge = [&](long width, long rows) {
        return Fail("the glyph for " + CodeText(code) + " is " + std::to_string(width) + "x" +
                    std::to_string(rows) + " pixels, more than " + std::to_string(maxSide) + " a side");
    };
    // Measuring the outline's box refuses an oversized glyph before it is rendered; glyphs of
    // other formats are caught after rendering by the bitmap size check.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box{};
        FT_Outline_Get_CBox(&slot->outline, &box);
        // The bitmap covers the box rounded out to whole pixels.
        const long width = Ceil26(box.xMax) - Floor26(box.xMin);
        const long rows = Ceil26(box.yMax) - Floor26(box.yMin);
        if (width > maxSide || rows > maxSide)
            return tooLarge(width, rows);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return Fail("FreeType cannot render " + CodeText(code));

    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > static_cast<unsigned>(maxSide) || bitmap.rows > static_cast<unsigned>(maxSide))
        return tooLarge(static_cast<long>(bitmap.width), static_cast<long>(bitmap.rows));
    // Only grey and one-bit bitmaps are converted below; an empty bitmap has no pixels, so its
    // mode is not checked.
    if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return Fail("FreeType rendered " + CodeText(code) + " in an unexpected pixel mode");
    glyph.advance = static_cast<int>(Round26(slot->advance.x));
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
    // A negative pitch stores the rows bottom up from the start of the buffer.
    const long pitch = bitmap.pitch;
    // With a pitch of -4 and 3 rows, top is buffer + 8, and row r starts at buffer + 8 - 4r.
    const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer - (glyph.rows - 1L) * pitch;
    for (int row = 0; row < glyph.rows; ++row) {
        const unsigned char* line = top + row * pitch;
        uint8_t* out = &glyph.coverage[static_cast<size_t>(row) * glyph.width];
        for (int column = 0; column < glyph.width; ++column) {
            // Grey levels are stretched to 0-255, so 256 grays leave them unchanged. One-bit rows
            // pack eight pixels to a byte, high bit first, so column 9 tests 0x40 of byte 1.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[column] = static_cast<uint8_t>(line[column] * 255 / std::max(1, bitmap.num_grays - 1));
            else
                out[column] = (line[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
        }
    }
    return true;
}

int CFontRasterizer::GetKerning(uint32_t left, uint32_t right) const
{
    if (!m_Face || !FT_HAS_KERNING(m_Face))
        return 0;
    FT_Vector delta{0, 0};
    // The default mode gives the distance scaled to the pixel size in 26.6 units; a FreeType error
    // gives no kerning rather than a failure.
    if (FT_Get_Kerning(m_Face, FT_Get_Char_Index(m_Face, left), FT_Get_Char_Index(m_Face, right),
                       FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return static_cast<int>(Round26(delta.x));
}

} // namespace zq::tools
