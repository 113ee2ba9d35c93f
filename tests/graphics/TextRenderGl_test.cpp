#include "GlTestSupport.h"
#include "TextTestSupport.h"

#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::misc::Rect;

namespace {

constexpr int kTextWidth = 640;
constexpr int kTextHeight = 480;

const wchar_t* const kLines[] = {L"Several words on the first line", L"short", L"Another line of the paragraph"};

// DejaVu Sans at 16 pixels from the font generator, white on its atlas, drawn through the renderer
// on a hidden OpenGL window where design units are window pixels.
class TextRenderGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string opened = m_Window.Open(kTextWidth, kTextHeight, L"text");
        ASSERT_TRUE(opened.empty()) << opened;
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->SetSourceResolution(kTextWidth, kTextHeight);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, kTextWidth, kTextHeight));

        std::string error;
        ASSERT_TRUE(m_Font.Make(16, error)) << error;
    }

    void TearDown() override
    {
        m_Font.Reset();
        m_Renderer.reset();
        m_Window.Close();
    }

    // Renders the paragraph once per box with its flags and reads the frame back.
    void Render(const std::vector<std::pair<Rect<int>, uint32_t>>& boxes)
    {
        std::wstring paragraph;
        for (const wchar_t* line : kLines)
            paragraph += std::wstring(paragraph.empty() ? L"" : L"\n") + line;
        ASSERT_TRUE(m_Renderer->BeginScene());
        m_Renderer->Clear(Color(0xFF000000u));
        for (auto [box, flags] : boxes) {
            ASSERT_TRUE(m_Renderer->RenderText(m_Font.Font(), paragraph, box, flags, 0, Color(0xFFFFFFFFu),
                                               Color(0u), Color(0xFFFFFFFFu), Color(0u), -1, -1));
        }
        m_Renderer->Flush();
        ASSERT_TRUE(m_Window.ReadBackBuffer(m_Pixels));
        m_Renderer->EndScene();
    }

    bool Lit(int x, int y) const
    {
        const uint32_t c = m_Pixels[size_t(y) * kTextWidth + x];
        return ((c >> 16) & 0xFF) > 96 || ((c >> 8) & 0xFF) > 96 || (c & 0xFF) > 96;
    }

    zqtest::GlWindow m_Window;
    std::unique_ptr<CRenderer> m_Renderer;
    zqtest::GeneratedFont m_Font;
    std::vector<uint32_t> m_Pixels;
};

} // namespace

// Each line's ink lies in its band, starts at the pen the alignment gives it and ends where the
// font measures the line's end; nothing is lit anywhere else.
TEST_F(TextRenderGlTest, ParagraphLinesLandWhereTheirAlignmentPutsThem)
{
    const uint32_t aligns[] = {0x0020, 0x0040, 0x0080};
    std::vector<std::pair<Rect<int>, uint32_t>> boxes;
    for (int k = 0; k < 3; ++k)
        boxes.push_back({Rect<int>(40, 20 + 150 * k, 560, 140), aligns[k]});
    Render(boxes);
    if (HasFatalFailure())
        return;

    const CFont& font = m_Font.Font();
    const int lineHeight = font.GetPixHeight() + font.GetPaddingTop() + font.GetPaddingBottom();
    const int step = font.GetPixHeight() + font.GetLineSpacing();
    // Ink never leaves its cell: from the left padding before the pen to the right padding after
    // the last advance.
    const int padLeft = font.GetPaddingLeft(), padRight = font.GetPaddingRight();
    std::vector<Rect<int>> cells;
    for (int k = 0; k < 3; ++k) {
        const Rect<int>& box = boxes[k].first;
        for (int i = 0; i < 3; ++i) {
            const std::string what = "box " + std::to_string(k) + " line " + std::to_string(i);
            const int width = font.GetStringWidth(kLines[i]);
            int pen = box.x;
            if (aligns[k] == 0x0040)
                pen += (box.width - width) / 2;
            else if (aligns[k] == 0x0080)
                pen += box.width - width;
            const int top = box.y + i * step;
            cells.push_back(Rect<int>(pen - padLeft, top, padLeft + width + padRight, lineHeight));
            int left = kTextWidth, right = -1;
            for (int y = top; y < top + lineHeight; ++y) {
                for (int x = 0; x < kTextWidth; ++x) {
                    if (Lit(x, y)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            ASSERT_GE(right, 0) << what;
            EXPECT_GE(left, pen - padLeft) << what;
            EXPECT_LE(left, pen + 2) << what;
            EXPECT_LT(right, pen + width + padRight) << what;
            EXPECT_GE(right, pen + width - 4) << what;
        }
    }
    int stray = 0;
    for (int y = 0; y < kTextHeight; ++y) {
        for (int x = 0; x < kTextWidth; ++x) {
            if (Lit(x, y) && std::none_of(cells.begin(), cells.end(),
                                          [&](const Rect<int>& c) { return c.IsContains(x, y); }))
                ++stray;
        }
    }
    EXPECT_EQ(stray, 0);
}
