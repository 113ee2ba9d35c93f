/*
 * Draws a fixed test picture through the renderer from CTestCard's layout constants and
 * rectangles, making its two textures on the first Draw that can. MakeGrid fills each texture from
 * a colour table on a surface from the texture manager. Draw then lays down the background,
 * shapes, pictures, blended panel, clip tests, nine-slice boxes and text in a fixed order, later
 * shapes over earlier ones. Turns, blend modes and clips are set inside nested RenderStateGuard
 * blocks within the outer guard.
 */
#include "tools/zqrun/TestCard.h"

#include "engine/graphics/RenderStateGuard.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextRender.h"
#include "engine/graphics/TextureManager.h"
#include "engine/misc/Poly.h"

#include <vector>

namespace zq::tools {

using graphics::Color;
using misc::Poly4FromRect;
using misc::Rect;

namespace {

// A width x height picture of cells x cells equal squares, coloured row by row.
graphics::CSurface* MakeGrid(uint16_t size, int cells, const uint32_t* colors)
{
    // On failure no texture is made, and MakeTextures tries again at the next draw.
    graphics::CSurface* surface = core::CTextureManager::Instance().CreateSurface(size, size);
    if (!surface)
        return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    // Each cell is size / cells pixels: size 64 and cells 2 give 32, so pixel (40, 10) takes
    // colors[(10/32)*2 + 40/32] = colors[1], green in kQuadrants.
    const int cell = size / cells;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * size + x] = colors[(y / cell) * cells + x / cell];
    }
    // The surface is returned only once its pixels are uploaded.
    return surface->Upload(pixels.data()) ? surface : nullptr;
}

// The pivot for the rotations; Diamond (592, 224, 96, 96) gives (640, 272).
misc::Vector<float> Centre(const Rect<float>& r)
{
    return misc::Vector<float>(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
}

} // namespace

// Runs on every draw but makes only a texture whose surface is still missing.
void CTestCard::MakeTextures()
{
    if (!m_Picture.GetSurface()) {
        if (graphics::CSurface* surface = MakeGrid(64, 2, kQuadrants))
            m_Picture = graphics::CTexture(surface);
    }
    if (!m_Box.GetSurface()) {
        if (graphics::CSurface* surface = MakeGrid(30, 3, kCells))
            m_Box = graphics::CTexture(surface);
    }
}

void CTestCard::Draw(graphics::CRenderer& renderer)
{
    MakeTextures();
    graphics::RenderStateGuard guard(renderer);
    const Color white(kWhite);

    // The background covers exactly the 1024 x 768 design area.
    renderer.RenderFilledPoly4(Poly4FromRect(Rect<float>(0.0f, 0.0f, kWidth, kHeight)), Color(kBackground));
    // Bar i starts at x = 64 + 112 i, so the eighth ends at 960, where the white line ends.
    for (int i = 0; i < kBarCount; ++i)
        renderer.RenderFilledPoly4(Poly4FromRect(Bar(i)), Color(kBars[i]));
    renderer.RenderRect(Outline(), white);
    renderer.RenderLine({kLineFrom, kLineY}, {kLineTo, kLineY}, white);

    renderer.RenderTexture(&m_Picture, Picture(), 0u, white);
    renderer.RenderTexture(&m_Picture, ModulatedPicture(), 0u, Color(kModulation));
    {
        graphics::RenderStateGuard turned(renderer);
        const misc::Vector<float> c = Centre(TurnedPicture());
        // Rotating about c turns the picture in place rather than about the origin.
        renderer.ApplyMatrix(misc::MatrixRotation(kTurn, c.x, c.y));
        renderer.RenderTexture(&m_Picture, Poly4FromRect(TurnedPicture()), 0u, white);
    }
    {
        graphics::RenderStateGuard turned(renderer);
        const misc::Vector<float> c = Centre(Diamond());
        renderer.ApplyMatrix(misc::MatrixRotation(kDiamondTurn, c.x, c.y));
        renderer.RenderFilledPoly4(Poly4FromRect(Diamond()), Color(kOrange));
    }
    // Drawn after the rotation blocks, so the frame stays axis-aligned.
    renderer.RenderRect(Frame(), Color(kYellow));

    renderer.RenderFilledPoly4(Poly4FromRect(Panel()), Color(kBlack));
    {
        graphics::RenderStateGuard blend(renderer);
        // Only the three fills in this block are additive; the half-transparent fills after it use
        // the normal blend mode.
        renderer.SetBlendMode(graphics::BlendAdditive);
        renderer.RenderFilledPoly4(Poly4FromRect(AddedRed()), Color(kRed));
        renderer.RenderFilledPoly4(Poly4FromRect(AddedGreen()), Color(kGreen));
        renderer.RenderFilledPoly4(Poly4FromRect(HalfAddedRed()), Color(kHalfRed));
    }
    renderer.RenderFilledPoly4(Poly4FromRect(HalfWhite()), Color(kHalfWhite));
    renderer.RenderFilledPoly4(Poly4FromRect(UnderRed()), Color(kRed));
    renderer.RenderFilledPoly4(Poly4FromRect(HalfBlue()), Color(kHalfBlue));

    {
        graphics::RenderStateGuard clip(renderer);
        // ClipFill spans 64..288 by 544..704 and the region 96..256 by 560..672, so the magenta
        // seen is exactly the region.
        renderer.SetClipPoly(Poly4FromRect(ClipRegion()));
        renderer.RenderFilledPoly4(Poly4FromRect(ClipFill()), Color(kMagenta));
    }
    {
        graphics::RenderStateGuard clip(renderer);
        // The region is turned; what is drawn in it is not.
        renderer.PushMatrix();
        const misc::Vector<float> c = Centre(TurnedClipRegion());
        renderer.ApplyMatrix(misc::MatrixRotation(kDiamondTurn, c.x, c.y));
        renderer.SetClipPoly(Poly4FromRect(TurnedClipRegion()));
        renderer.PopMatrix();
        // Fill and region both centre on (400, 624); the fill reaches 80 from it and the turned
        // corners about 70.7, so the cyan seen is the whole turned square.
        renderer.RenderFilledPoly4(Poly4FromRect(TurnedClipFill()), Color(kCyan));
    }

    renderer.RenderTextureBox(&m_Box, Box(), 0u, white);
    renderer.RenderTextureBox(&m_Box, CutBox(), 0u, white);

    // Anchors (0, 0): the title's centre is on its point.
    renderer.RenderString(m_TitleFont, kTitle, kTitleX, kTitleY, 0, 0, 0.0f, white, Color(0u));
    // RenderText takes the font by reference, so the paragraph is drawn only when a text font was
    // set.
    if (m_TextFont) {
        Rect<int> box = TextBox();
        renderer.RenderText(*m_TextFont, kText, box, graphics::CTextRender::TextWordWrap, 0, white, Color(0u), white, Color(0u), -1, -1);
    }
}

} // namespace zq::tools
