#pragma once

#include "engine/graphics/Font.h"
#include "engine/graphics/FontDescription.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "support/TempDir.h"
#include "tools/zqfontgen/FontDescription.h"
#include "tools/zqfontgen/FontGenerator.h"

#include <memory>

#include <cstdint>
#include <string>
#include <vector>

namespace zqtest {

// A font for a 128 x 64 texture. Every letter advances 10 and is 12 pixels wide in its cell, which
// starts 2 pixels (the left padding) before the pen; with the symbol gap the pen moves 11 per letter
// and 7 per space. PixHeight 22 - 1 - 1 = 20, line height 22, lines 24 apart, baseline
// 20 - 4 = 16. V after A is kerned by -3.
inline const char* const kTextTestFont =
    "<?xml version=\"1.0\"?><Font Padding=\"2 1 3 1\" Space=\"6\" PixHeight=\"22\" Baseline=\"4\" "
    "SymbolGap=\"1\" LineGap=\"4\" KernPairs=\"AV\" KernData=\"-3\">"
    "<Char Code=\"a\" Width=\"10\" Rect=\"0 0 12 21\"/>"
    "<Char Code=\"b\" Width=\"10\" Rect=\"16 0 28 21\"/>"
    "<Char Code=\"c\" Width=\"10\" Rect=\"32 0 44 21\"/>"
    "<Char Code=\"x\" Width=\"10\" Rect=\"48 0 60 21\"/>"
    "<Char Code=\"A\" Width=\"10\" Rect=\"64 0 76 21\"/>"
    "<Char Code=\"V\" Width=\"10\" Rect=\"80 0 92 21\"/>"
    "</Font>";

// A font made straight from a description text for a texture of the size, without the font
// manager; its texture is the test's to set.
class DescribedFont {
public:
    DescribedFont(const std::string& description, int textureWidth, int textureHeight)
    {
        zq::graphics::CFontDescription parsed;
        m_Parsed = parsed.Parse(description.data(), description.size());
        m_Image = parsed.BuildImage(textureWidth, textureHeight);
        m_Font.SetImage(m_Image.data());
    }

    bool IsParsed() const { return m_Parsed; }
    zq::graphics::CFont& Font() { return m_Font; }
    // The glyph records, for tests that change what the font has.
    zq::graphics::FontGlyph* Glyphs()
    {
        return reinterpret_cast<zq::graphics::FontGlyph*>(m_Image.data() + sizeof(zq::graphics::FontImageHeader));
    }

private:
    bool m_Parsed = false;
    std::vector<uint8_t> m_Image;
    zq::graphics::CFont m_Font;
};

// DejaVu Sans from the font generator at a pixel size, white, its atlas uploaded to a surface of
// the texture manager (which must outlive the font's use and be destroyed by the test).
class GeneratedFont {
public:
    // False with the reason when the font cannot be made.
    bool Make(int size, std::string& error)
    {
        zq::tools::FontGenOptions options;
        options.fontPath = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
        options.size = size;
        options.name = "text";
        // Build writes nothing, but checks the options as Generate does.
        options.outDir = m_Out.Path();
        zq::tools::CFontGenerator generator;
        if (!generator.Build(options, m_Data)) {
            error = generator.GetError();
            return false;
        }
        m_Font = std::make_unique<DescribedFont>(zq::tools::CFontDescription::Build(m_Data), m_Data.atlasWidth,
                                                 m_Data.atlasHeight);
        zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(
            static_cast<uint16_t>(m_Data.atlasWidth), static_cast<uint16_t>(m_Data.atlasHeight));
        if (!m_Font->IsParsed() || !surface) {
            error = "the description or the surface failed";
            return false;
        }
        // The atlas is RGBA bytes; surfaces take 0xAARRGGBB.
        std::vector<uint32_t> argb(m_Data.atlasPixels.size() / 4);
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint8_t* p = &m_Data.atlasPixels[i * 4];
            argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        if (!surface->Upload(argb.data())) {
            error = "the atlas upload failed";
            return false;
        }
        m_Texture = std::make_unique<zq::graphics::CTexture>(surface);
        m_Font->Font().SetTexture(m_Texture.get());
        return true;
    }

    zq::graphics::CFont& Font() { return m_Font->Font(); }
    // Lets go of the texture before the test destroys the texture manager.
    void Reset()
    {
        m_Texture.reset();
        m_Font.reset();
    }

private:
    TempDir m_Out;
    zq::tools::FontData m_Data;
    std::unique_ptr<DescribedFont> m_Font;
    std::unique_ptr<zq::graphics::CTexture> m_Texture;
};

} // namespace zqtest
