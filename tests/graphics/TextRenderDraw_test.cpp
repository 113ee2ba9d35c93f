#include "GraphicsTestSupport.h"
#include "TextTestSupport.h"

#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextRender.h"
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;
using zq::misc::Rect;

namespace {

const Color kTextWhite(0xFFFFFFFFu);
const Color kNone(0u);

// Where a vertex should land in window pixels, with its texture coordinates and colour.
struct TextAt {
    float x, y, u, v;
    uint32_t color;
};

// The two triangles of a glyph cell 12 x 22 whose left edge is at x, as the renderer hands them on
// (half a pixel up and left).
std::vector<TextAt> Cell(float x, float y, float u1, uint32_t color)
{
    const float u2 = u1 + 12.0f / 128, v2 = 22.0f / 64;
    x -= 0.5f;
    y -= 0.5f;
    return {{x, y, u1, 0, color},      {x + 12, y, u2, 0, color}, {x, y + 22, u1, v2, color},
            {x, y + 22, u1, v2, color}, {x + 12, y, u2, 0, color}, {x + 12, y + 22, u2, v2, color}};
}

std::vector<TextAt> Join(std::vector<std::vector<TextAt>> parts)
{
    std::vector<TextAt> all;
    for (const std::vector<TextAt>& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The bounds of a batch's vertices: left, top, right, bottom.
Rect<float> Bounds(const CCallLog::Draw& draw)
{
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const PretransformedVertex& v : draw.vertices) {
        l = std::min(l, v.x);
        t = std::min(t, v.y);
        r = std::max(r, v.x);
        b = std::max(b, v.y);
    }
    return Rect<float>(l, t, r - l, b - t);
}

// A renderer on the recording device where design units are window pixels, and the font on a
// 128 x 64 texture. A frame is begun.
class TextRenderDrawTest : public zqtest::RecordingDeviceTest {
protected:
    TextRenderDrawTest() : m_Described(zqtest::kTextTestFont, 128, 64) {}

    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        ASSERT_TRUE(m_Described.IsParsed());
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        CSurface* surface = CTextureManager::Instance().CreateSurface(128, 64);
        ASSERT_NE(surface, nullptr);
        m_Texture = std::make_unique<CTexture>(surface);
        m_Described.Font().SetTexture(m_Texture.get());
        m_TextureName = "SetTexture 0 tex" + std::to_string(surface->GetTexture()->GetId());
        Calls().Clear();
    }

    void TearDown() override
    {
        m_Described.Font().SetTexture(nullptr);
        m_Texture.reset();
        m_Renderer.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    const CFont& Font() { return m_Described.Font(); }

    // What reached the device since the last call, the pending batch included.
    std::vector<CCallLog::Draw> Drawn()
    {
        m_Renderer->Flush();
        std::vector<CCallLog::Draw> draws = Calls().Draws();
        Calls().Clear();
        return draws;
    }

    static void Expect(const CCallLog::Draw& draw, uint32_t type, const std::vector<TextAt>& want, const std::string& what)
    {
        EXPECT_EQ(draw.primitiveType, type) << what;
        ASSERT_EQ(draw.vertices.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            const PretransformedVertex& got = draw.vertices[i];
            EXPECT_NEAR(got.x, want[i].x, 1e-3) << what << " vertex " << i;
            EXPECT_NEAR(got.y, want[i].y, 1e-3) << what << " vertex " << i;
            EXPECT_NEAR(got.u, want[i].u, 1e-6) << what << " vertex " << i;
            EXPECT_NEAR(got.v, want[i].v, 1e-6) << what << " vertex " << i;
            EXPECT_EQ(got.diffuse, want[i].color) << what << " vertex " << i;
        }
    }

    zqtest::DescribedFont m_Described;
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CTexture> m_Texture;
    std::string m_TextureName;
};

} // namespace

TEST_F(TextRenderDrawTest, GlyphsAreCellsAtThePenInTheModulatedColour)
{
    // Text colour x current colour x font colour.
    m_Described.Font().SetColor(Color(0xFF808080u));
    m_Renderer->SetColor(Color(0x80FFFFFFu));
    m_Renderer->SetBlendMode(BlendAdditive);
    Rect<int> box(100, 50, 200, 100);
    ASSERT_TRUE(m_Renderer->RenderText(Font(), std::wstring(L"AV"), box, 0, 0, Color(0xFFFF0000u), kNone, kTextWhite,
                                       kNone, -1, -1));
    std::vector<CCallLog::Draw> draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    // V is kerned 3 closer to A.
    const uint32_t color = 0x80800000u;
    Expect(draws[0], D3DPT_TRIANGLELIST, Join({Cell(98, 50, 64.0f / 128, color), Cell(106, 50, 80.0f / 128, color)}),
           "AV");
    EXPECT_EQ(m_Renderer->GetDevice()->GetAppliedBlendMode(), uint32_t(BlendAdditive));

    // The length counts characters: "a" alone, 11 wide, against the right edge.
    ASSERT_TRUE(m_Renderer->RenderText(Font(), L"ab", box, 0x0080, 1, kTextWhite, kNone, kTextWhite, kNone, -1, -1));
    draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    Expect(draws[0], D3DPT_TRIANGLELIST, Cell(100 + 189 - 2, 50, 0, 0x80808080u), "right-aligned a");

    // Clipped glyph by glyph: the cell of V lies wholly outside.
    m_Renderer->PushState();
    m_Renderer->SetClipPoly(zq::misc::Poly4FromRect(Rect<float>(0, 0, 105, 768)));
    ASSERT_TRUE(m_Renderer->RenderText(Font(), L"AV", box, 0, 0, kTextWhite, kNone, kTextWhite, kNone, -1, -1));
    m_Renderer->PopState();
    draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_GE(draws[0].vertices.size(), 3u);
    EXPECT_LE(Bounds(draws[0]).x + Bounds(draws[0]).width, 104.5f + 1e-3f);
    EXPECT_NEAR(Bounds(draws[0]).x, 97.5f, 1e-3);
}

TEST_F(TextRenderDrawTest, TheTextureIsSetForTheGlyphs)
{
    Rect<int> box(0, 0, 200, 100);
    ASSERT_TRUE(m_Renderer->RenderText(Font(), L"a", box, 0, 0, kTextWhite, kNone, kTextWhite, kNone, -1, -1));
    m_Renderer->Flush();
    EXPECT_EQ(Calls().Filter("SetTexture 0"), std::vector<std::string>{m_TextureName});
    Calls().Clear();

    // A font without a texture draws no glyphs, and nothing else either here.
    m_Described.Font().SetTexture(nullptr);
    ASSERT_TRUE(m_Renderer->RenderText(Font(), L"ab", box, 0, 0, kTextWhite, kNone, kTextWhite, kNone, -1, -1));
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(TextRenderDrawTest, SelectionIsDrawnLineByLineBeforeTheGlyphs)
{
    const uint32_t blue = 0xFF0000FFu, green = 0xFF00FF00u, white = 0xFFFFFFFFu;
    Rect<int> box(100, 50, 200, 100);
    // Characters 2, 3 and 4: from the pen of 2 to the advance of 4.
    ASSERT_TRUE(m_Renderer->RenderText(Font(), L"aaaaaa", box, 0, 0, kTextWhite, kNone, Color(green), Color(blue), 2, 4));
    std::vector<CCallLog::Draw> draws = Drawn();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitiveType, uint32_t(D3DPT_TRIANGLELIST));
    EXPECT_EQ(Bounds(draws[0]), Rect<float>(121.5f, 49.5f, 32, 22));
    EXPECT_EQ(draws[0].vertices[0].diffuse, blue);
    ASSERT_EQ(draws[1].vertices.size(), 36u);
    for (size_t i = 0; i < 36; ++i) {
        const size_t glyph = i / 6;
        EXPECT_EQ(draws[1].vertices[i].diffuse, glyph >= 2 && glyph <= 4 ? green : white) << i;
    }

    // Across a newline: one rectangle per line, the newline's own cell (no advance) closing the
    // first.
    ASSERT_TRUE(m_Renderer->RenderText(Font(), L"ab\nab", box, 0, 0, kTextWhite, kNone, Color(green), Color(blue), 1, 3));
    draws = Drawn();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[0].vertices.size(), 12u);
    EXPECT_EQ(Bounds({0, 0, {draws[0].vertices.begin(), draws[0].vertices.begin() + 6}}),
              Rect<float>(110.5f, 49.5f, 11, 22));
    EXPECT_EQ(Bounds({0, 0, {draws[0].vertices.begin() + 6, draws[0].vertices.end()}}),
              Rect<float>(99.5f, 73.5f, 10, 22));
    EXPECT_EQ(draws[1].vertices.size(), 5u * 6u);

    // A selection colour of 0 draws no selection, but the selected characters keep their colour.
    ASSERT_TRUE(m_Renderer->RenderText(Font(), L"ab", box, 0, 0, kTextWhite, kNone, Color(green), kNone, 0, 0));
    draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices[0].diffuse, green);
    EXPECT_EQ(draws[0].vertices[6].diffuse, white);
}

TEST_F(TextRenderDrawTest, LineBackgroundsUnderlinesAndStrikethroughsComeLineByLine)
{
    const uint32_t grey = 0xFF202020u, red = 0xFFFF0000u;
    Rect<int> box(100, 50, 200, 100);
    ASSERT_TRUE(
        m_Renderer->RenderText(Font(), L"ab\na", box, 0x3000, 0, Color(red), Color(grey), kTextWhite, kNone, -1, -1));
    const std::vector<CCallLog::Draw> draws = Drawn();
    ASSERT_EQ(draws.size(), 5u);
    // The line's width and line height; the underline 8 under the baseline; the strikethrough a
    // third of the baseline under it and 30 longer.
    EXPECT_EQ(Bounds(draws[0]), Rect<float>(99.5f, 49.5f, 22, 22));
    EXPECT_EQ(draws[0].vertices[0].diffuse, grey);
    Expect(draws[1], D3DPT_LINELIST,
           {{99.5f, 73.5f, 0, 0, red}, {121.5f, 73.5f, 0, 0, red}, {99.5f, 70.5f, 0, 0, red},
            {151.5f, 70.5f, 0, 0, red}},
           "first line");
    EXPECT_EQ(Bounds(draws[2]), Rect<float>(99.5f, 73.5f, 11, 22));
    Expect(draws[3], D3DPT_LINELIST,
           {{99.5f, 97.5f, 0, 0, red}, {110.5f, 97.5f, 0, 0, red}, {99.5f, 94.5f, 0, 0, red},
            {140.5f, 94.5f, 0, 0, red}},
           "second line");
    EXPECT_EQ(draws[4].vertices.size(), 4u * 6u);
}

TEST_F(TextRenderDrawTest, StringsAreAnchoredInTheirBox)
{
    struct Case {
        int hAnchor, vAnchor;
        float left, top; // of the first cell
    };
    // The 1000 x 1000 box around (300, 200); "ab" is 22 wide and one line of 24.
    const Case cases[] = {
        {0, 0, 300 - 500 + 489 - 2, 200 - 500 + 488},
        {1, 1, 300 - 1000 + 978 - 2, 200 - 1000 + 976},
        {2, 2, 300 - 2, 200},
    };
    for (const Case& c : cases) {
        m_Renderer->RenderString(&Font(), std::wstring(L"ab"), 300, 200, c.hAnchor, c.vAnchor, 0, kTextWhite, kNone);
        const std::vector<CCallLog::Draw> draws = Drawn();
        ASSERT_EQ(draws.size(), 1u) << c.hAnchor;
        Expect(draws[0], D3DPT_TRIANGLELIST,
               Join({Cell(c.left, c.top, 0, 0xFFFFFFFFu), Cell(c.left + 11, c.top, 16.0f / 128, 0xFFFFFFFFu)}),
               "anchor " + std::to_string(c.hAnchor));
    }

    // The second colour is the line's background, drawn first.
    m_Renderer->RenderString(&Font(), L"ab", 300, 200, 2, 2, 0, Color(0xFFFF0000u), Color(0xFF0000FFu));
    std::vector<CCallLog::Draw> draws = Drawn();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(Bounds(draws[0]), Rect<float>(299.5f, 199.5f, 22, 22));
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0xFF0000FFu);
    EXPECT_EQ(draws[1].vertices[0].diffuse, 0xFFFF0000u);

    m_Renderer->RenderString(nullptr, L"ab", 300, 200, 2, 2, 0, kTextWhite, kTextWhite);
    m_Renderer->RenderString(&Font(), L"", 300, 200, 2, 2, 0, kTextWhite, kTextWhite);
    m_Renderer->RenderString(&Font(), static_cast<const wchar_t*>(nullptr), 300, 200, 2, 2, 0, kTextWhite, kTextWhite);
    EXPECT_TRUE(Drawn().empty());
}
