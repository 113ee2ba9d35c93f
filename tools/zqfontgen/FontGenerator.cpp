#include "tools/zqfontgen/FontGenerator.h"

#include "tools/common/FileOutput.h"
#include "tools/common/ToolInputs.h"
#include "tools/zqfontgen/FontDeclarations.h"
#include "tools/zqfontgen/FontDescription.h"
#include "tools/zqfontgen/FontRasterizer.h"
#include "tools/zqfontgen/GlyphAtlas.h"
#include "tools/zqfontgen/GlyphOutline.h"
#include "tools/zqfontgen/PngEncoder.h"

#include "engine/core/PackIndex.h"

#include <algorithm>

namespace zq::tools {

namespace {

const uint32_t kWhite = 0xFFFFFFFF;

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Letters, digits, '_', '-' and '.', not starting with '.'.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && std::all_of(name.begin(), name.end(), IsNameCharacter);
}

std::string TrimSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string NoRoomInAtlas()
{
    return "the glyphs do not fit in a " + std::to_string(CGlyphAtlas::kMaxSize) + " pixel atlas";
}

} // namespace

std::vector<uint32_t> CFontGenerator::DefaultCharacters()
{
    std::vector<uint32_t> codes;
    for (uint32_t code = 0x20; code <= 0x7E; ++code)
        codes.push_back(code);
    // Latin-1's signs and letters; its no-break space is a space to the layout and gets no cell.
    for (uint32_t code = 0xA1; code <= 0xFF; ++code) {
        if (code != 0xAD) // the soft hyphen, which is never drawn
            codes.push_back(code);
    }
    for (uint32_t code = 0x400; code <= 0x45F; ++code)
        codes.push_back(code);
    // The dashes, quotes, ellipsis and numero sign of typeset Latin and Cyrillic text.
    for (uint32_t code : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Au, 0x201Cu, 0x201Du, 0x201Eu, 0x2026u, 0x2116u})
        codes.push_back(code);
    return codes;
}

std::string CFontGenerator::PackPath(const FontGenOptions& options, const char* extension)
{
    const std::string folder = TrimSlashes(options.packDir);
    return (folder.empty() ? "" : folder + "/") + options.name + extension;
}

std::string CFontGenerator::CheckOptions(const FontGenOptions& options)
{
    if (options.fontPath.empty())
        return "no font file given";
    if (options.outDir.empty())
        return "no output folder given";
    if (options.size < kMinSize || options.size > kMaxSize)
        return "the size must be " + std::to_string(kMinSize) + " to " + std::to_string(kMaxSize) + " pixels";
    if (options.outline < 0 || options.outline > CGlyphOutline::kMaxWidth)
        return "the outline must be 0 to " + std::to_string(CGlyphOutline::kMaxWidth) + " pixels wide";
    // Font and texture ids hold 87 characters.
    if (!IsPlainName(options.name) || options.name.size() > 87)
        return "the name must be 1 to 87 letters, digits, '_', '-' or '.', not starting with '.'";
    const std::string folder = TrimSlashes(options.packDir);
    for (size_t start = 0; !folder.empty();) {
        const size_t slash = folder.find('/', start);
        if (!IsPlainName(folder.substr(start, slash - start)))
            return "the pack folder must be names of letters, digits, '_', '-' or '.' separated by '/'";
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // The engine also looks for the description's cache, "<file>.bindump", in the pack.
    if (PackPath(options, ".xml.bindump").size() >= core::CPackIndex::kPathCapacity)
        return "the description's path in the pack is too long for its cache file's path to fit";
    return std::string();
}

bool CFontGenerator::Fail(const std::string& error)
{
    m_Error = error;
    return false;
}

void CFontGenerator::AddKerning(const CFontRasterizer& rasterizer, FontData& font) const
{
    for (const FontGlyph& left : font.glyphs) {
        for (const FontGlyph& right : font.glyphs) {
            if (left.code == ' ' || right.code == ' ')
                continue;
            const int amount = rasterizer.GetKerning(left.code, right.code);
            if (amount != 0)
                font.kerning.push_back({left.code, right.code, amount});
        }
    }
}

bool CFontGenerator::Build(const FontGenOptions& options, FontData& font)
{
    font = FontData();
    m_Missing.clear();
    const std::string problem = CheckOptions(options);
    if (!problem.empty())
        return Fail(problem);
    CFontRasterizer rasterizer;
    if (!rasterizer.Open(options.fontPath, options.size))
        return Fail(rasterizer.GetError());
    if (!rasterizer.HasGlyph(' '))
        return Fail("the font has no space character");

    std::vector<RasterGlyph> rendered;
    // The outlines, one a glyph, when the font has them: the ink the cells must hold.
    std::vector<RasterGlyph> outlines;
    // Ink that cannot fit the largest atlas is refused as it comes, side by side and in all, before
    // the next glyph is made: the font's outline points, not its size, decide how much that is.
    const int64_t kAtlasArea = int64_t(CGlyphAtlas::kMaxSize) * CGlyphAtlas::kMaxSize;
    const int ring = 2 * options.outline;
    int64_t inkArea = 0;
    for (uint32_t code : DefaultCharacters()) {
        if (!rasterizer.HasGlyph(code)) {
            m_Missing.push_back(code);
            continue;
        }
        RasterGlyph glyph;
        if (!rasterizer.Render(code, glyph, CGlyphAtlas::kMaxSize - ring))
            return Fail(rasterizer.GetError());
        if (glyph.width > 0 && glyph.rows > 0)
            inkArea += int64_t(glyph.width + ring) * (glyph.rows + ring);
        if (inkArea > kAtlasArea)
            return Fail(NoRoomInAtlas());
        if (options.outline > 0)
            outlines.push_back(CGlyphOutline::Make(glyph, options.outline));
        rendered.push_back(std::move(glyph));
        font.glyphs.push_back(FontGlyph{code, rendered.back().advance, 0, 0, 0, 0});
    }
    const std::vector<RasterGlyph>& inked = options.outline > 0 ? outlines : rendered;

    // Every cell keeps a transparent border of at least one pixel, so filtering never reaches a
    // neighbour; ink that reaches past the face's ascender, descender or the pen widens the border
    // on that side rather than the line.
    const int ascender = rasterizer.GetAscender();
    const int descender = rasterizer.GetDescender();
    int above = 0;
    int below = 0;
    int before = 0;
    for (const RasterGlyph& glyph : inked) {
        if (glyph.width == 0 || glyph.rows == 0)
            continue;
        above = std::max(above, glyph.top - ascender);
        below = std::max(below, glyph.rows - glyph.top - descender);
        before = std::max(before, -glyph.left);
    }
    FontMetrics& m = font.metrics;
    m.paddingLeft = 1 + before;
    m.paddingTop = 1 + above;
    m.paddingRight = 1;
    m.paddingBottom = 1 + below;
    m.pixHeight = m.paddingTop + ascender + descender + m.paddingBottom;
    for (const FontGlyph& glyph : font.glyphs) {
        if (glyph.code == ' ')
            m.space = glyph.advance;
    }
    // Glyphs are drawn one after the other, each over the one before: outlined glyphs stand the
    // outline's width further apart, so that an outline does not reach over the glyph before it.
    m.symbolGap = options.outline;
    m.lineGap = std::max(0, rasterizer.GetLineHeight() - ascender - descender);
    // The engine keeps PixHeight less the padding, minus this value, and draws the underline
    // kUnderlineOffset below that from the line's top: put it where the face wants its underline.
    const int underlineY = m.paddingTop + ascender + rasterizer.GetUnderlineDrop();
    m.baseline = ascender + descender - (underlineY - kUnderlineOffset);

    std::vector<CGlyphAtlas::Cell> cells;
    for (const RasterGlyph& glyph : inked) {
        const int inkRight = glyph.width > 0 ? glyph.left + glyph.width : 0;
        CGlyphAtlas::Cell cell;
        cell.width = m.paddingLeft + std::max(0, inkRight) + m.paddingRight;
        cell.height = m.pixHeight;
        cells.push_back(cell);
    }
    CGlyphAtlas atlas;
    if (!atlas.Pack(cells))
        return Fail(NoRoomInAtlas());
    const uint32_t ink = options.bakeColor ? options.color : kWhite;
    atlas.Clear(options.outline > 0 ? options.outlineColor : ink);
    const auto draw = [&](const CGlyphAtlas::Cell& cell, const RasterGlyph& glyph, uint32_t color) {
        atlas.Draw(cell.x + m.paddingLeft + glyph.left, cell.y + m.paddingTop + ascender - glyph.top,
                   glyph.coverage.data(), glyph.width, glyph.rows, color);
    };
    for (size_t i = 0; i < rendered.size(); ++i) {
        if (options.outline > 0)
            draw(cells[i], outlines[i], options.outlineColor);
        draw(cells[i], rendered[i], ink);
        FontGlyph& out = font.glyphs[i];
        out.x = cells[i].x;
        out.y = cells[i].y;
        out.width = cells[i].width;
        out.height = cells[i].height;
    }
    font.atlasWidth = atlas.GetWidth();
    font.atlasHeight = atlas.GetHeight();
    font.atlasPixels = std::move(atlas.GetPixels());
    AddKerning(rasterizer, font);
    return true;
}

bool CFontGenerator::Generate(const FontGenOptions& options)
{
    const std::string problem = CheckOptions(options);
    if (!problem.empty())
        return Fail(problem);
    const std::string declarationsDir =
        options.declarationsDir.empty() ? options.outDir : options.declarationsDir;
    const std::string base = options.outDir + "/" + options.name;
    const std::string fontsFile = declarationsDir + "/" + CFontDeclarations::kFontsFile;
    const std::string resourcesFile = declarationsDir + "/" + CFontDeclarations::kResourcesFile;
    // The atlas and the description are none of the files read (a font named "fonts" or "resources"
    // beside its declarations would be written over them); the declarations, rewritten in place,
    // are not the face.
    CToolInputs read;
    read.AddFile(options.fontPath);
    read.AddFile(fontsFile);
    read.AddFile(resourcesFile);
    CToolInputs face;
    face.AddFile(options.fontPath);
    std::string refused;
    if (!read.CheckOutputs({base + ".png", base + ".xml"}, refused) ||
        !face.CheckOutputs({fontsFile, resourcesFile}, refused))
        return Fail(refused);

    FontData font;
    if (!Build(options, font))
        return false;
    CFontDeclarations declarations;
    if (!declarations.Load(declarationsDir))
        return Fail(declarations.GetError());

    std::string png;
    std::string error;
    if (!CPngEncoder::Encode(font.atlasWidth, font.atlasHeight, font.atlasPixels, png, error))
        return Fail(error);
    FontDeclarationEntry entry;
    entry.id = options.name;
    entry.image = options.name;
    entry.file = PackPath(options, ".xml");
    entry.color = options.bakeColor ? kWhite : options.color;
    AtlasDeclarationEntry atlas;
    atlas.image = options.name;
    atlas.path = PackPath(options, ".png");
    atlas.width = font.atlasWidth;
    atlas.height = font.atlasHeight;
    declarations.Set(entry, atlas);
    // The atlas, its description and the declarations naming them: all of them or none.
    CFileOutputs outputs;
    outputs.Add(base + ".png", std::move(png));
    outputs.Add(base + ".xml", CFontDescription::Build(font));
    declarations.AddTo(outputs, declarationsDir);
    return outputs.Write(error) || Fail(error);
}

} // namespace zq::tools
