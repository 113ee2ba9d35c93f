/*
 * Draws the tool's test card through CRenderer on a hidden OpenGL window of each parameter size,
 * reads the back buffer before it is presented, and checks pixels at design points. Design points
 * are mapped to window pixels with the renderer's scale and aspect offset. Small helpers compute
 * the colours that normal, additive and modulated blending should give, and compare colours with
 * one step of slack per channel. SetUp opens the window before the renderer, draws one frame, and
 * flushes before reading back. TearDown frees card, font and renderer before closing the window.
 */
#include "GlTestSupport.h"
#include "TextTestSupport.h"

#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"
#include "tools/zqrun/TestCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::misc::Rect;
using zq::misc::Vector;
using zq::tools::CTestCard;

namespace {

int Channel(uint32_t c, int shift)
{
    // Colours are packed 0xAARRGGBB: shift 24 is alpha, 16 red, 8 green and 0 blue.
    return static_cast<int>((c >> shift) & 0xFF);
}

uint32_t Pack(int r, int g, int b)
{
    // Clamping saturates sums past 255: an added 200 + 100 gives 255. The result is always opaque.
    auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// What the blend modes make of a source colour over a destination.
uint32_t Normal(uint32_t src, uint32_t dst)
{
    // Source weighted by its alpha over the destination: 0x80FF0000 over black gives a = 128 / 255
    // and red round(255 * 0.502) = 128, so 0xFF800000.
    const float a = Channel(src, 24) / 255.0f;
    auto mix = [&](int shift) { return static_cast<int>(std::lround(Channel(src, shift) * a + Channel(dst, shift) * (1 - a))); };
    return Pack(mix(16), mix(8), mix(0));
}

uint32_t Additive(uint32_t src, uint32_t dst)
{
    const float a = Channel(src, 24) / 255.0f;
    // The source is scaled by its alpha and added to the destination unweighted. The clamp in Pack
    // saturates the sum.
    auto add = [&](int shift) { return static_cast<int>(std::lround(Channel(src, shift) * a)) + Channel(dst, shift); };
    return Pack(add(16), add(8), add(0));
}

uint32_t Modulate(uint32_t a, uint32_t b)
{
    // Integer division truncates: 200 * 100 / 255 = 78. Alpha takes no part, and the result is
    // opaque.
    auto mul = [&](int shift) { return Channel(a, shift) * Channel(b, shift) / 255; };
    return Pack(mul(16), mul(8), mul(0));
}

// Blending and filtering round either way: one step per channel.
bool Near(uint32_t a, uint32_t b)
{
    // Only shifts 0, 8 and 16 are compared, so alpha differences are ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 1)
            return false;
    }
    return true;
}

// A point turned clockwise (on the screen, y down) about a centre.
Vector<float> Turned(const Vector<float>& centre, float dx, float dy, float angle)
{
    // A standard rotation. With y pointing down, a positive angle turns clockwise on screen: (1,
    // 0) turned by pi / 2 ends at (0, 1), below the centre.
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector<float>(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
}

Vector<float> Centre(const Rect<float>& r)
{
    return Vector<float>(r.x + r.width / 2, r.y + r.height / 2);
}

struct Window {
    int width;
    int height;
    // The active rectangle the renderer must report for this window size.
    Rect<float> active;
};

// The test card through the renderer on a hidden OpenGL window of the case's size, read back from
// the back buffer before it is presented.
class TestCardTest : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override
    {
        // The renderer resets the device that exists; this one is made on the window.
        const std::string opened = m_Window.Open(GetParam().width, GetParam().height, L"card");
        ASSERT_TRUE(opened.empty()) << opened;
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, GetParam().width, GetParam().height));
        m_Card = std::make_unique<CTestCard>();
        std::string error;
        ASSERT_TRUE(m_Font.Make(16, error)) << error;
        m_Card->SetFonts(&m_Font.Font(), &m_Font.Font());

        ASSERT_TRUE(m_Renderer->BeginScene());
        m_Card->Draw(*m_Renderer);
        // Flush sends queued draws to the back buffer, and without it the read back could miss
        // them. EndScene comes after the read back, so the frame is read before it is presented.
        m_Renderer->Flush();
        ASSERT_TRUE(m_Window.ReadBackBuffer(m_Pixels));
        m_Renderer->EndScene();
    }

    void TearDown() override
    {
        // Objects that use the device or the font go first, and the window that carries the
        // context goes last.
        m_Card.reset();
        m_Font.Reset();
        m_Renderer.reset();
        m_Window.Close();
    }

    // The window pixel that holds a design point.
    Vector<int> PixelOf(float x, float y) const
    {
        const Vector<float> k = m_Renderer->GetScale();
        const Vector<float> o = m_Renderer->GetAspectOffset();
        // floor(design * scale + offset). At 800 x 800 the x scale is 800 / 1024 = 0.78125, so
        // design x 512 maps to 400 plus the offset.
        return Vector<int>(static_cast<int>(std::floor(x * k.x + o.x)), static_cast<int>(std::floor(y * k.y + o.y)));
    }

    // Row-major: rows are the window width long.
    uint32_t At(int x, int y) const { return m_Pixels[static_cast<size_t>(y) * GetParam().width + x]; }
    uint32_t AtDesign(float x, float y) const
    {
        const Vector<int> p = PixelOf(x, y);
        return At(p.x, p.y);
    }

    void Expect(float x, float y, uint32_t want, const std::string& what) const
    {
        const uint32_t got = AtDesign(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " at (" << x << ", " << y << "): " << std::hex << got << " wanted "
                                     << want;
    }

    // A line crosses the span of pixels between two design points.
    bool SpanHas(float x0, float y0, float x1, float y1, uint32_t color) const
    {
        // Scans the inclusive pixel rectangle from a to b, and returns false if no pixel is near
        // the colour. It also returns false when b lies before a on either axis.
        const Vector<int> a = PixelOf(x0, y0), b = PixelOf(x1, y1);
        for (int y = a.y; y <= b.y; ++y) {
            for (int x = a.x; x <= b.x; ++x) {
                if (Near(At(x, y), color))
                    return true;
            }
        }
        return false;
    }

    // The window pixels that show text (white on the card's background) inside a design rectangle:
    // their bounds, or an empty rectangle without any.
    Rect<int> InkBounds(const Rect<float>& area) const
    {
        const Vector<int> a = PixelOf(area.x, area.y), b = PixelOf(area.x + area.width, area.y + area.height);
        // These bounds start inverted, so left > right afterwards means that no pixel counted as
        // ink. All three channels above 160 count as white text. The scan is clipped to the
        // window.
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (int y = std::max(a.y, 0); y < std::min(b.y, GetParam().height); ++y) {
            for (int x = std::max(a.x, 0); x < std::min(b.x, GetParam().width); ++x) {
                const uint32_t c = At(x, y);
                if (Channel(c, 16) > 160 && Channel(c, 8) > 160 && Channel(c, 0) > 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Bounds are inclusive, hence the + 1 in width and height.
        return left > right ? Rect<int>() : Rect<int>(left, top, right - left + 1, bottom - top + 1);
    }

    zqtest::GlWindow m_Window;
    std::unique_ptr<CRenderer> m_Renderer;
    zqtest::GeneratedFont m_Font;
    std::unique_ptr<CTestCard> m_Card;
    std::vector<uint32_t> m_Pixels;
};

} // namespace

TEST_P(TestCardTest, LetterboxBarsFrameTheDesignArea)
{
    const Window& w = GetParam();
    ASSERT_EQ(m_Renderer->GetActiveRect(), w.active);
    const int left = static_cast<int>(w.active.x), top = static_cast<int>(w.active.y);
    const int right = left + static_cast<int>(w.active.width), bottom = top + static_cast<int>(w.active.height);
    const uint32_t background = CTestCard::kBackground, black = CTestCard::kBlack;
    // The first and the last pixel of the picture, and the bars' pixels next to them.
    const Vector<int> inside = PixelOf(20, 20);
    // A positive left edge means bars at the sides (1280 x 800). Otherwise the bars are at the top
    // and bottom (800 x 800).
    if (left > 0) {
        EXPECT_EQ(At(left - 1, inside.y), black);
        EXPECT_EQ(At(left, inside.y), background);
        EXPECT_EQ(At(right - 1, inside.y), background);
        EXPECT_EQ(At(right, inside.y), black);
        EXPECT_EQ(At(0, w.height / 2), black);
        EXPECT_EQ(At(w.width - 1, w.height / 2), black);
    } else {
        EXPECT_EQ(At(inside.x, top - 1), black);
        EXPECT_EQ(At(inside.x, top), background);
        EXPECT_EQ(At(inside.x, bottom - 1), background);
        EXPECT_EQ(At(inside.x, bottom), black);
        EXPECT_EQ(At(w.width / 2, 0), black);
        EXPECT_EQ(At(w.width / 2, w.height - 1), black);
    }
}

TEST_P(TestCardTest, ColoursTexturesAndTurnedQuadsLandWhereTheyShould)
{
    for (int i = 0; i < CTestCard::kBarCount; ++i) {
        const Vector<float> c = Centre(CTestCard::Bar(i));
        Expect(c.x, c.y, CTestCard::kBars[i], "bar " + std::to_string(i));
    }
    // Quadrant q of a 128 x 128 picture: its centre, 32 units from the picture's centre.
    const float dx[4] = {-32, 32, -32, 32}, dy[4] = {-32, -32, 32, 32};
    for (int q = 0; q < 4; ++q) {
        const std::string what = "quadrant " + std::to_string(q);
        const Vector<float> plain = Centre(CTestCard::Picture());
        Expect(plain.x + dx[q], plain.y + dy[q], CTestCard::kQuadrants[q], what);
        const Vector<float> modulated = Centre(CTestCard::ModulatedPicture());
        Expect(modulated.x + dx[q], modulated.y + dy[q], Modulate(CTestCard::kQuadrants[q], CTestCard::kModulation),
               what + " modulated");
        // The turned picture is 112 units wide: quadrant centres 28 units out, turned with it.
        const Vector<float> t = Turned(Centre(CTestCard::TurnedPicture()), dx[q] * 28 / 32, dy[q] * 28 / 32,
                                       CTestCard::kTurn);
        Expect(t.x, t.y, CTestCard::kQuadrants[q], what + " turned");
    }
    // The unturned corner of the turned picture lies outside it.
    const Rect<float> turned = CTestCard::TurnedPicture();
    // Two units inside the corner of the unturned rectangle falls outside the turned picture, so
    // the background shows.
    Expect(turned.x + 2, turned.y + 2, CTestCard::kBackground, "outside the turned picture");

    const Vector<float> diamond = Centre(CTestCard::Diamond());
    Expect(diamond.x, diamond.y, CTestCard::kOrange, "diamond");
    Expect(diamond.x, diamond.y - 60, CTestCard::kOrange, "diamond's top");
    // On the diagonal 44 units out, the point lies outside the diamond, while 60 straight up is
    // still inside.
    Expect(diamond.x - 44, diamond.y - 44, CTestCard::kBackground, "beside the diamond");
}

TEST_P(TestCardTest, LinesAndOutlinesAreDrawn)
{
    const Rect<float> outline = CTestCard::Outline();
    // Each line is searched within 2 design units either side of its edge, allowing for rounding
    // in its pixel position.
    EXPECT_TRUE(SpanHas(400, outline.y - 2, 400, outline.y + 2, CTestCard::kWhite));
    EXPECT_TRUE(SpanHas(outline.x - 2, 400, outline.x + 2, 400, CTestCard::kWhite));
    const float bottom = outline.y + outline.height, right = outline.x + outline.width;
    EXPECT_TRUE(SpanHas(400, bottom - 2, 400, bottom + 2, CTestCard::kWhite));
    EXPECT_TRUE(SpanHas(right - 2, 400, right + 2, 400, CTestCard::kWhite));
    EXPECT_TRUE(SpanHas(500, CTestCard::kLineY - 2, 500, CTestCard::kLineY + 2, CTestCard::kWhite));
    const Rect<float> frame = CTestCard::Frame();
    EXPECT_TRUE(SpanHas(frame.x + 100, frame.y - 2, frame.x + 100, frame.y + 2, CTestCard::kYellow));
    // Between the lines, nothing.
    Expect(500, CTestCard::kLineY + 8, CTestCard::kBackground, "under the line");
    Expect(frame.x + 100, frame.y + 48, CTestCard::kBackground, "inside the frame");
}

TEST_P(TestCardTest, AdditiveAndNormalBlending)
{
    const uint32_t black = CTestCard::kBlack;
    // Expected colours come from the card's constants over black, the colour the test expects at
    // these design points.
    const uint32_t red = Additive(CTestCard::kRed, black);
    const uint32_t green = Additive(CTestCard::kGreen, black);
    Expect(128, 440, red, "added red");
    Expect(256, 480, green, "added green");
    // Where the two added shapes overlap, green adds onto the red already there.
    Expect(192, 444, Additive(CTestCard::kGreen, red), "red and green added");
    Expect(752, 440, Additive(CTestCard::kHalfRed, black), "half red added");
    Expect(368, 440, Normal(CTestCard::kHalfWhite, black), "half white over black");
    Expect(544, 444, Normal(CTestCard::kHalfBlue, CTestCard::kRed), "half blue over red");
    Expect(608, 460, Normal(CTestCard::kHalfBlue, black), "half blue over black");
    Expect(470, 440, CTestCard::kRed, "red under nothing");
    Expect(900, 440, black, "the panel");
}

TEST_P(TestCardTest, ClipRegionsCutWhatIsDrawn)
{
    const Vector<float> c = Centre(CTestCard::ClipRegion());
    Expect(c.x, c.y, CTestCard::kMagenta, "inside the clip region");
    const Rect<float> fill = CTestCard::ClipFill();
    // Three points of the filled area outside the clip region must keep the background.
    Expect(fill.x + 16, c.y, CTestCard::kBackground, "left of the clip region");
    Expect(c.x, fill.y + 8, CTestCard::kBackground, "above the clip region");
    Expect(fill.x + fill.width - 16, fill.y + fill.height - 16, CTestCard::kBackground, "below and right");

    // The turned region is a diamond reaching 70 units from its centre.
    const Vector<float> t = Centre(CTestCard::TurnedClipRegion());
    Expect(t.x, t.y, CTestCard::kCyan, "inside the turned region");
    Expect(t.x, t.y - 60, CTestCard::kCyan, "the turned region's top");
    Expect(t.x + 60, t.y, CTestCard::kCyan, "the turned region's right");
    // The region reaches 70 units from its centre, so 60 along an axis lies inside, and 45 + 45 =
    // 90 along a diagonal lies outside.
    Expect(t.x - 45, t.y - 45, CTestCard::kBackground, "beside the turned region");
    Expect(t.x + 45, t.y + 45, CTestCard::kBackground, "beside the turned region, lower right");
}

TEST_P(TestCardTest, NineSliceBoxesKeepCornersAndTileTheRest)
{
    const Rect<float> box = CTestCard::Box();
    // Tiles of 10 units: corners, then tiles along the edges and inside.
    const float xs[3] = {box.x + 5, box.x + 105, box.x + box.width - 5};
    const float ys[3] = {box.y + 5, box.y + 45, box.y + box.height - 5};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            Expect(xs[column], ys[row], CTestCard::kCells[row * 3 + column],
                   "box cell " + std::to_string(row * 3 + column));
    }
    Expect(box.x + 15, box.y + 5, CTestCard::kCells[1], "second tile of the top edge");
    Expect(box.x + 5, box.y + 75, CTestCard::kCells[3], "last tile of the left edge");

    // 95 x 45: after 7 whole middle tiles a cut column of 5, after 2 whole rows a cut row of 5.
    const Rect<float> cut = CTestCard::CutBox();
    // Width 95 less two 10-unit corners leaves 75: 7 whole tiles end at x + 80, and the cut column
    // is centred 2.5 further. Height 45 leaves 25: 2 whole rows end at y + 30.
    const float cutColumn = cut.x + 80 + 2.5f, cutRow = cut.y + 30 + 2.5f;
    Expect(cutColumn, cut.y + 5, CTestCard::kCells[1], "cut top tile");
    Expect(cutColumn, cutRow, CTestCard::kCells[4], "cut centre tile");
    Expect(cut.x + 5, cutRow, CTestCard::kCells[3], "cut left tile");
    Expect(cut.x + 90, cut.y + 5, CTestCard::kCells[2], "top right corner");
    Expect(cut.x + 90, cut.y + 40, CTestCard::kCells[8], "bottom right corner");
    Expect(cut.x + 5, cut.y + 40, CTestCard::kCells[6], "bottom left corner");
}

// The title is centred on its point; the paragraph wraps at words inside its box and nothing of it
// leaks out.
TEST_P(TestCardTest, TextIsCentredAndWrappedInItsBox)
{
    const CFont& font = m_Font.Font();
    const float k = m_Renderer->GetScale().x;
    // One line's height in design units, used to make a search band one line above and one below
    // the title's y.
    const float lineHeight = static_cast<float>(font.GetPixHeight() + font.GetPaddingTop() + font.GetPaddingBottom());

    // The band runs from x 16 to 1008.
    const Rect<int> title = InkBounds(Rect<float>(16, CTestCard::kTitleY - lineHeight, 992, 2 * lineHeight));
    ASSERT_GT(title.width, 0) << "no title";
    const float centre = PixelOf(CTestCard::kTitleX, 0).x;
    // The centre may be off by two design units at this scale, plus one pixel.
    EXPECT_NEAR(title.x + title.width / 2.0f, centre, 2 * k + 1);
    // Ink spans the measured string, give or take the side bearings.
    EXPECT_NEAR(title.width / k, font.GetStringWidth(CTestCard::kTitle), 4);

    const Rect<int> box = CTestCard::TextBox();
    const Rect<float> inside(box.x, box.y, box.width, box.height);
    const Rect<int> text = InkBounds(inside);
    ASSERT_GT(text.width, 0) << "no paragraph";
    // The paragraph is wider than its box, so it can only fit by wrapping.
    EXPECT_GT(font.GetStringWidth(CTestCard::kText), box.width);
    // Wrapped: the ink reaches the second line and more; the first line starts at the box's left.
    const float step = static_cast<float>(font.GetPixHeight() + font.GetLineSpacing());
    // The second line starts one step below the box top. Ink past its middle shows that at least
    // two lines were drawn.
    EXPECT_GT((text.y + text.height) / k, box.y + step + font.GetPixHeight() / 2.0f);
    EXPECT_NEAR(text.x / k - PixelOf(box.x, 0).x / k, 0, 3);
    // A margin of 6 units on three sides and 10 below. Finding the same bounds here as inside the
    // box shows that nothing leaked out.
    const Rect<float> around(box.x - 6, box.y - 6, box.width + 12, box.height + 16);
    const Rect<int> all = InkBounds(around);
    EXPECT_EQ(all.x, text.x);
    EXPECT_EQ(all.width, text.width);
    EXPECT_EQ(all.y, text.y);
    EXPECT_EQ(all.y + all.height, text.y + text.height);
}

// One window wider than 4:3 and one square, each with its expected active rectangle. Cases are
// named by size, such as 1280x800.
INSTANTIATE_TEST_SUITE_P(Windows, TestCardTest,
                         ::testing::Values(Window{1280, 800, Rect<float>(107, 0, 1066, 800)},
                                           Window{800, 800, Rect<float>(0, 100, 800, 600)}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
