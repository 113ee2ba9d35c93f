#pragma once

#include "tools/zqfontgen/FontData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

class CFontRasterizer;

struct FontGenOptions
{
    std::string fontPath;        // a TrueType file
    int size = 16;               // em square in pixels
    std::string name;            // font id, texture id and file names
    uint32_t color = 0xFFFFFFFF; // 0xAARRGGBB
    // Off: white glyphs in the atlas and the colour in the declaration, so fonts of other colours can
    // be declared on the same files. On: the glyphs are painted in the colour and declared white.
    bool bakeColor = false;
    // A ring this many pixels wide (0: none) in outlineColor around every glyph, baked into the atlas
    // under the glyphs. Without bakeColor the declared colour tints it as it tints the glyphs.
    int outline = 0;
    uint32_t outlineColor = 0xFF000000; // 0xAARRGGBB
    std::string outDir;            // where the atlas and the description go
    std::string packDir = "fonts"; // the same folder as the game's resource pack names it
    std::string declarationsDir;   // where fonts.xml and resources.xml go; empty: outDir
};

// Makes a bitmap font from a TrueType face: the atlas "<name>.png", the description "<name>.xml" and
// the font's declarations merged into the "fonts.xml" and "resources.xml" of the declarations folder.
// The same options and face always give byte-identical files.
class CFontGenerator
{
public:
    static constexpr int kMinSize = 4;
    static constexpr int kMaxSize = 256;
    // The text layout draws the underline this far below the font's stored baseline.
    static constexpr int kUnderlineOffset = 8;

    // Printable ASCII, Latin-1's signs and letters, Cyrillic U+0400-U+045F and the common dashes,
    // quotes, ellipsis and numero sign, ascending.
    static std::vector<uint32_t> DefaultCharacters();
    // Why the options cannot make a font, or empty when they can.
    static std::string CheckOptions(const FontGenOptions& options);

    // The font in memory; nothing is written. Characters the face lacks are left out (GetMissing).
    bool Build(const FontGenOptions& options, FontData& font);
    // Build, then write the files. Nothing is written when the declarations folder holds a fonts.xml
    // or resources.xml not written by this tool. Every file is replaced whole or not at all.
    bool Generate(const FontGenOptions& options);

    // "fonts/white_font_16.xml" and "fonts/white_font_16.png" for the options.
    static std::string PackPath(const FontGenOptions& options, const char* extension);

    const std::vector<uint32_t>& GetMissing() const { return m_Missing; }
    const std::string& GetError() const { return m_Error; }

private:
    bool Fail(const std::string& error);
    void AddKerning(const CFontRasterizer& rasterizer, FontData& font) const;

    std::vector<uint32_t> m_Missing;
    std::string m_Error;
};

} // namespace zq::tools
