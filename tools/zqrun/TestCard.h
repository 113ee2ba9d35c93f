#pragma once

#include "engine/graphics/Texture.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

#include <cstdint>

namespace zq::graphics {
class CFont;
class CRenderer;
}

namespace zq::tools {

// The engine's test card, drawn through the renderer in the 1024 x 768 design: colour bars, an
// outline and lines, a picture plain, modulated and turned, a turned filled square, additive and
// normal blending on a black panel, an axis-aligned and a turned clip region, two nine-slice
// boxes, and, once fonts are given, a centred title and a paragraph wrapped at words. It covers the design area and nothing outside it, so the letterbox bars stay black. The
// layout is public: the headless test probes it.
class CTestCard {
public:
    static constexpr float kWidth = 1024.0f;
    static constexpr float kHeight = 768.0f;

    static constexpr uint32_t kBackground = 0xFF203040u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr uint32_t kGreen = 0xFF00FF00u;
    static constexpr uint32_t kBlue = 0xFF0000FFu;
    static constexpr uint32_t kYellow = 0xFFFFFF00u;
    static constexpr uint32_t kCyan = 0xFF00FFFFu;
    static constexpr uint32_t kMagenta = 0xFFFF00FFu;
    static constexpr uint32_t kOrange = 0xFFFF8000u;
    static constexpr uint32_t kGrey = 0xFF808080u;

    // Colour bars, left to right, each kBarWidth wide.
    static constexpr int kBarCount = 8;
    static constexpr uint32_t kBars[kBarCount] = {kWhite, kYellow, kCyan, kGreen, kMagenta, kRed, kBlue, kBlack};
    static misc::Rect<float> Bar(int i) { return misc::Rect<float>(64.0f + 112.0f * i, 48.0f, 112.0f, 120.0f); }

    // The outline of the design area, in white, and a white line under the bars.
    static misc::Rect<float> Outline() { return misc::Rect<float>(8.0f, 8.0f, 1008.0f, 752.0f); }
    static constexpr float kLineY = 184.0f;
    static constexpr float kLineFrom = 64.0f;
    static constexpr float kLineTo = 960.0f;

    // The picture: a 64 x 64 texture of four quadrants (red, green / blue, white).
    static constexpr uint32_t kQuadrants[4] = {kRed, kGreen, kBlue, kWhite};
    static misc::Rect<float> Picture() { return misc::Rect<float>(64.0f, 208.0f, 128.0f, 128.0f); }
    // The same, modulated by grey.
    static misc::Rect<float> ModulatedPicture() { return misc::Rect<float>(224.0f, 208.0f, 128.0f, 128.0f); }
    static constexpr uint32_t kModulation = kGrey;
    // The same again, turned clockwise about its centre by kTurn radians.
    static misc::Rect<float> TurnedPicture() { return misc::Rect<float>(392.0f, 216.0f, 112.0f, 112.0f); }
    static constexpr float kTurn = 0.5235988f; // 30 degrees
    // An orange square turned by 45 degrees about its centre: a diamond.
    static misc::Rect<float> Diamond() { return misc::Rect<float>(592.0f, 224.0f, 96.0f, 96.0f); }
    static constexpr float kDiamondTurn = 0.7853982f;
    // A yellow rectangle outline.
    static misc::Rect<float> Frame() { return misc::Rect<float>(736.0f, 224.0f, 224.0f, 96.0f); }

    // Blending on a black panel: red and green added (yellow where they meet); half-transparent
    // white over black; half-transparent blue over opaque red; half-transparent red added to black.
    static misc::Rect<float> Panel() { return misc::Rect<float>(64.0f, 376.0f, 896.0f, 128.0f); }
    static misc::Rect<float> AddedRed() { return misc::Rect<float>(96.0f, 392.0f, 128.0f, 96.0f); }
    static misc::Rect<float> AddedGreen() { return misc::Rect<float>(160.0f, 400.0f, 128.0f, 96.0f); }
    static misc::Rect<float> HalfWhite() { return misc::Rect<float>(320.0f, 392.0f, 96.0f, 96.0f); }
    static constexpr uint32_t kHalfWhite = 0x80FFFFFFu;
    static misc::Rect<float> UnderRed() { return misc::Rect<float>(448.0f, 392.0f, 128.0f, 96.0f); }
    static misc::Rect<float> HalfBlue() { return misc::Rect<float>(512.0f, 400.0f, 128.0f, 96.0f); }
    static constexpr uint32_t kHalfBlue = 0x800000FFu;
    static misc::Rect<float> HalfAddedRed() { return misc::Rect<float>(704.0f, 392.0f, 96.0f, 96.0f); }
    static constexpr uint32_t kHalfRed = 0x80FF0000u;

    // A magenta fill seen through an axis-aligned clip region.
    static misc::Rect<float> ClipFill() { return misc::Rect<float>(64.0f, 544.0f, 224.0f, 160.0f); }
    static misc::Rect<float> ClipRegion() { return misc::Rect<float>(96.0f, 560.0f, 160.0f, 112.0f); }
    // A cyan fill seen through a square clip region turned by 45 degrees about its centre.
    static misc::Rect<float> TurnedClipFill() { return misc::Rect<float>(320.0f, 544.0f, 160.0f, 160.0f); }
    static misc::Rect<float> TurnedClipRegion() { return misc::Rect<float>(350.0f, 574.0f, 100.0f, 100.0f); }

    // The box texture: 30 x 30 pixels in nine 10 x 10 cells, row by row.
    static constexpr uint32_t kCells[9] = {kRed, kGreen, kBlue, kYellow, kWhite, kCyan, kMagenta, kGrey, kOrange};
    // Whole tiles only (18 x 7 of 10 x 10 between the corners), and one with a cut column and row.
    static misc::Rect<float> Box() { return misc::Rect<float>(512.0f, 560.0f, 200.0f, 90.0f); }
    static misc::Rect<float> CutBox() { return misc::Rect<float>(752.0f, 560.0f, 95.0f, 45.0f); }

    // The title, centred on its point in the title font; the paragraph, wrapped at words inside its
    // box in the text font.
    static constexpr float kTitleX = 512.0f;
    static constexpr float kTitleY = 734.0f;
    static constexpr const wchar_t* kTitle = L"zq \u00b7 test card";
    static misc::Rect<int> TextBox() { return misc::Rect<int>(736, 616, 224, 88); }
    static constexpr const wchar_t* kText = L"Text wraps at words: AV To Wa, \u0401\u0436 \u0448\u0440\u0438\u0444\u0442.";

    CTestCard() = default;
    CTestCard(const CTestCard&) = delete;
    CTestCard& operator=(const CTestCard&) = delete;

    // Draws the card; the textures are made at the first draw on a device.
    void Draw(graphics::CRenderer& renderer);
    // Either may be null: its text is then left out.
    void SetFonts(const graphics::CFont* title, const graphics::CFont* text)
    {
        m_TitleFont = title;
        m_TextFont = text;
    }

private:
    void MakeTextures();

    graphics::CTexture m_Picture;
    graphics::CTexture m_Box;
    const graphics::CFont* m_TitleFont = nullptr;
    const graphics::CFont* m_TextFont = nullptr;
};

} // namespace zq::tools
