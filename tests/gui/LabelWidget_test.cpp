/*
 * These tests check the label widget against a small font built in memory. They cover
 * justification and font scale read from XML, the transform that Update rebuilds, the preferred
 * size with and without wrapping, cutting text to a box with FitText, resizing to the text,
 * dollar-string resolution and loading from templates. Each test's SetUp parses the font
 * description, builds its image and a single-frame texture, and hands both to the fixture's font.
 * The draw fixture also opens a renderer scene and reads back the extent of what was drawn from
 * the recording device's call log.
 */
#include "WidgetTestSupport.h"
#include "graphics/GraphicsTestSupport.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontDescription.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/misc/FloatMatrix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

using namespace guitest;
using zq::gui::CLabelWidget;
using zq::misc::Vector;

namespace {

// Every letter advances 10 with a symbol gap of 1; lines are 22 high.
const char* const kFont =
    "<?xml version=\"1.0\"?><Font Padding=\"2 1 3 1\" Space=\"6\" PixHeight=\"22\" Baseline=\"4\" "
    "SymbolGap=\"1\" LineGap=\"4\">"
    "<Char Code=\"a\" Width=\"10\" Rect=\"0 0 12 21\"/>"
    "<Char Code=\"b\" Width=\"10\" Rect=\"16 0 28 21\"/>"
    "<Char Code=\"$\" Width=\"10\" Rect=\"32 0 44 21\"/>"
    "<Char Code=\"\u2026\" Width=\"10\" Rect=\"48 0 60 21\"/>"
    "</Font>";

// Fixture owning the font, its pixel image and its texture, so every label made by Make shares one
// font with known metrics.
class LabelWidgetTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        zq::graphics::CFontDescription description;
        // An ASSERT inside SetUp returns from it on failure, so the image and texture steps below
        // are skipped when the description does not parse.
        ASSERT_TRUE(description.Parse(kFont, std::strlen(kFont)));
        // The image is 128 by 64, the same size as the surface and texture frame created below,
        // and the font is given data() of this member vector.
        m_FontImage = description.BuildImage(128, 64);
        m_Font.SetImage(m_FontImage.data());
        zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(128, 64);
        ASSERT_NE(surface, nullptr);
        // One rectangle is allocated for the single frame. It spans UV 0..1, so the whole 128 by
        // 64 surface is the frame.
        zq::graphics::TextureInfo* info = zq::graphics::TextureInfo::Allocate(1);
        info->frameCount = 1;
        info->frameWidth = 128;
        info->frameHeight = 64;
        info->Rects()[0] = zq::graphics::UVRect(0, 0, 1, 1);
        m_Texture = std::make_unique<zq::graphics::CTexture>(surface, info);
        m_Font.SetTexture(m_Texture.get());
    }

    void TearDown() override
    {
        // The texture is detached from the font before it is destroyed, so the font never holds a
        // pointer to a deleted texture.
        m_Font.SetTexture(nullptr);
        m_Texture.reset();
        // The base teardown comes last, after the texture made from the texture manager's surface
        // is released.
        zqtest::RecordingDeviceTest::TearDown();
    }

    CLabelWidget::Ptr Make(const std::wstring& text)
    {
        // A label at offset 0,0 with id "label", drawn with the fixture's font.
        return CLabelWidget::Ptr(new CLabelWidget(&m_Font, text, "label", 0, 0));
    }

    // The label made by the factory and loaded from the element, with the templates given.
    static CLabelWidget::Ptr Load(const std::string& element, const std::string& templates = "<GUITemplates/>")
    {
        // Both strings are parsed into settings; the loader reads the first child of each, the
        // label element and the GUITemplates root.
        const auto e = ParseSettings(element);
        const auto t = ParseSettings(templates);
        CLabelWidget::Ptr label(
            dynamic_cast<CLabelWidget*>(zq::gui::WidgetFactory::Instance().CreateObject("label_widget")));
        EXPECT_NE(label, nullptr);
        if (label) {
            // The loader does all its work in its constructor; the object is not used after that.
            const zq::gui::CWidgetLoad load(*label, e->GetFirstChild(), t->GetFirstChild());
        }
        return label;
    }

    std::vector<uint8_t> m_FontImage;
    zq::graphics::CFont m_Font;
    std::unique_ptr<zq::graphics::CTexture> m_Texture;
};

TEST_F(LabelWidgetTest, JustificationComesFromWordsOrSetters)
{
    // Each word maps to flag bits. Horizontally, left is 32, center 64 and right 128. Vertically,
    // top is 256, center 512 and bottom 1024. "center" alone sets both centre bits, "right" alone
    // sets no vertical bit, and a missing attribute gives 0.
    const struct {
        const char* value;
        uint32_t flags;
    } words[] = {
        {"left bottom", 32 | 1024},
        {"center", 64 | 512},
        {"right", 128},
        {"top right", 128 | 256},
        {"", 0},
    };
    for (const auto& c : words) {
        // An empty value stands for an element with no justification attribute at all.
        const std::string element = *c.value ? std::string("<label justification=\"") + c.value + "\"/>" : "<label/>";
        const CLabelWidget::Ptr label = Load(element);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetJustification(), c.flags) << c.value;
    }

    const CLabelWidget::Ptr label = Make(L"a");
    label->SetJustifications(zq::gui::JustifyRight, zq::gui::JustifyCenterV);
    EXPECT_EQ(label->GetJustification(), 128u | 512u);
    // Horizontal value 5 is outside the named values and adds no bit, so only JustifyTop's 256
    // remains.
    label->SetJustifications(static_cast<zq::gui::JustificationH>(5), zq::gui::JustifyTop);
    EXPECT_EQ(label->GetJustification(), 256u);
}

TEST_F(LabelWidgetTest, FontScaleIsClampedAndTinyValuesIgnored)
{
    const struct {
        const char* value;
        float scale;
    } cases[] = {{"0.0005", 1.0f}, {"0.05", 0.1f}, {"2.5", 2.5f}, {"500", 100.0f}};
    for (const auto& c : cases) {
        const CLabelWidget::Ptr label = Load(std::string("<label label_font_scale=\"") + c.value + "\"/>");
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->GetFontScale(), c.scale) << c.value;
    }
}

TEST_F(LabelWidgetTest, UpdateReplacesTheTransformWithTheFontScale)
{
    const CLabelWidget::Ptr label = Make(L"a");
    label->SetRotation(zq::misc::MatrixTranslation(5, 7));
    label->SetFontScale(2);
    label->Update();
    const zq::misc::FloatMatrix& m = label->GetRotation();
    const zq::misc::FloatMatrix scale = zq::misc::MatrixScale(2, 2);
    // memcmp compares every byte of the matrix, so the earlier translation by 5,7 must be gone
    // entirely, not just combined with the scale.
    EXPECT_EQ(std::memcmp(&m, &scale, sizeof(m)), 0);
}

TEST_F(LabelWidgetTest, PreferredSizeIsTheTextPlusTheInsets)
{
    // Three letters that each advance 10 plus a symbol gap of 1 give a width between 20 and 40,
    // and one line is 22 high, the font's PixHeight.
    const CLabelWidget::Ptr label = Make(L"aab");
    label->SetSize(200, 100);
    const Vector<float> bare = label->GetPreferredSize();
    EXPECT_GT(bare.x, 20);
    EXPECT_LT(bare.x, 40);
    EXPECT_FLOAT_EQ(bare.y, 22);

    // The insets are left 3, right 5, top 7 and bottom 11, so the width grows by 3 + 5 = 8 and the
    // height by 7 + 11 = 18.
    label->SetInsets(zq::gui::Insets<float>(3, 5, 7, 11));
    EXPECT_EQ(label->GetPreferredSize(), Vector<float>(bare.x + 8, bare.y + 18));

    // Wrapped: the box's width, and the bottom of the last character's cell (20 high in this font)
    // below the box top; a deeper top inset adds only itself.
    label->SetWordBreak(true);
    EXPECT_EQ(label->GetPreferredSize(), Vector<float>(200, 20 + 18));
    label->SetInsets(zq::gui::Insets<float>(3, 5, 30, 11));
    // With top 30 and bottom 11 the height is 20 + 30 + 11 = 61, written 20 + 41.
    EXPECT_EQ(label->GetPreferredSize(), Vector<float>(200, 20 + 41));
    label->SetInsets(zq::gui::Insets<float>(3, 5, 7, 11));
    // A trailing character the font lacks has no cell; the text keeps its height.
    label->SetText(L"aabz");
    EXPECT_EQ(label->GetPreferredSize(), Vector<float>(200, 20 + 18));
    label->SetText(L"");
    // Empty wrapped text has no cell, so only the insets 7 + 11 remain in the height while the
    // width is still the box's 200.
    EXPECT_EQ(label->GetPreferredSize(), Vector<float>(200, 18));

    const CLabelWidget::Ptr fontless(new CLabelWidget(nullptr, L"aab", "label", 0, 0));
    fontless->SetInsets(zq::gui::Insets<float>(3, 5, 7, 11));
    // Without a font the size is 0,0 even though the insets alone would add 8 by 18.
    EXPECT_EQ(fontless->GetPreferredSize(), Vector<float>(0, 0));
}

// A label's size is measured in one walk over its text, whatever it ends in: the last cell found
// directly, not by trying each character from the end.
TEST_F(LabelWidgetTest, PreferredSizeCostsOneWalkOverTheText)
{
    // A tab, a control character and 'z' are all absent from the font, so for each tail the last
    // cell is the 'b'. With no insets the size is the box width by that cell's bottom, 200 by 20.
    // The one-second bound catches measuring that rescans 20000 trailing characters once per
    // character.
    for (const wchar_t tail : {L'\t', L'\x01', L'z'}) {
        const CLabelWidget::Ptr label = Make(L"ab" + std::wstring(20000, tail));
        label->SetSize(200, 100);
        label->SetWordBreak(true);
        const auto start = std::chrono::steady_clock::now();
        const Vector<float> size = label->GetPreferredSize();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(size, Vector<float>(200, 20)) << int(tail);
        EXPECT_LT(ms, 1000) << int(tail);
    }
}

// The text cut to a size with its insets: the label shows what fits and says whether it cut; the
// string table resolves the text first, and what is shown of it keeps its dollar signs.
TEST_F(LabelWidgetTest, FitTextShowsWhatFitsTheSize)
{
    // The insets below are left 3, right 5, top 7 and bottom 11, so width 55 + 8 leaves 55 inside.
    // That holds five letters at 10 plus a gap of 1 each. Six do not fit and become four letters
    // and the ellipsis. "$$aaaaaa" resolves to "$aaaaaa", which is cut the same way to "$aaa" and
    // the ellipsis. An inner height of 22 holds one line, so the second line is replaced by the
    // ellipsis.
    const struct {
        const char* what;
        std::wstring text;
        bool wordBreak;
        float width, height;
        std::wstring shown;
        bool cut;
    } cases[] = {
        {"fits", L"ab", false, 30, 30, L"ab", false},
        {"as wide as the box less the insets", L"aaaaa", false, 55 + 8, 30, L"aaaaa", false},
        {"cut at the box less the insets", L"aaaaaa", false, 55 + 8, 30, L"aaaa\u2026", true},
        {"a dollar sign shown", L"$$aaaaaa", false, 55 + 8, 30, L"$aaa\u2026", true},
        {"a second line below the box", L"ab\nab", false, 100, 22 + 18, L"ab\u2026", true},
        {"wrapped, two lines high", L"ab ab ab ab ab", true, 44 + 8, 20 + 24 + 18, L"ab ab\u2026", true},
        {"a megabyte in one line", std::wstring(1 << 20, L'b'), false, 55 + 8, 30, L"bbbb\u2026", true},
        {"a megabyte of lines", std::wstring(1 << 20, L'\n'), true, 100, 20 + 18, L"\u2026", true},
    };
    for (const auto& c : cases) {
        const CLabelWidget::Ptr label = Make(L"");
        label->SetInsets(zq::gui::Insets<float>(3, 5, 7, 11));
        label->SetWordBreak(c.wordBreak);
        // The label's own size is set to 7,7 and checked again after each case: FitText fits to
        // the width and height passed in, not to the widget's size.
        label->SetSize(7, 7);
        // The timing covers the megabyte cases, which must be cut without work growing much faster
        // than the text.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(label->FitText(c.text, c.width, c.height), c.cut) << c.what;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(label->GetText(), c.shown) << c.what;
        EXPECT_LT(ms, 1000) << c.what;
        EXPECT_EQ(label->GetSize(), Vector<float>(7, 7)) << c.what;
    }
    const CLabelWidget::Ptr fontless(new CLabelWidget(nullptr, L"", "label", 0, 0));
    // Without a font nothing can be measured: FitText reports no cut and leaves the whole text in
    // place.
    EXPECT_FALSE(fontless->FitText(L"aaaaaa", 5, 5));
    EXPECT_EQ(fontless->GetText(), L"aaaaaa");
}

TEST_F(LabelWidgetTest, ResizeToFitTextGrowsOrFitsExactly)
{
    const CLabelWidget::Ptr label = Make(L"ab");
    const Vector<float> text = label->GetPreferredSize();
    label->SetSize(150, 5);
    // With false only the height follows the text, so the width stays 150 and the height becomes
    // the text's 22-high line.
    label->ResizeToFitText(false);
    EXPECT_EQ(label->GetSize(), Vector<float>(150, text.y));
    // With true both sides become the text's preferred size.
    label->ResizeToFitText(true);
    EXPECT_EQ(label->GetSize(), text);
}

TEST_F(LabelWidgetTest, DollarTextsAreResolved)
{
    const CLabelWidget::Ptr label = Make(L"$$");
    // "$$" resolves to a single "$"; text with no dollar sign is kept as given.
    EXPECT_EQ(label->GetText(), L"$");
    label->SetText(L"ab");
    EXPECT_EQ(label->GetText(), L"ab");
}

TEST_F(LabelWidgetTest, LoadReadsTemplateAndElement)
{
    // The template supplies the font name and underline, and the element supplies the id, the text
    // and multi_string_flag, which turns word break on. The font name matches no font, so the
    // label ends up with none.
    const CLabelWidget::Ptr label =
        Load("<label id=\"caption\" label_template=\"t\" text=\"ab\" multi_string_flag=\"true\" width=\"40\"/>",
             "<GUITemplates><label_template id=\"t\" font=\"no_such_font\" label_underline=\"true\"/>"
             "</GUITemplates>");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetId().c_str(), "caption");
    EXPECT_EQ(label->GetText(), L"ab");
    EXPECT_TRUE(label->GetWordBreak());
    EXPECT_TRUE(label->GetUnderline());
    EXPECT_EQ(label->GetFont(), nullptr);

    // Without a template or flags, underline and word break both stay off.
    const CLabelWidget::Ptr plain = Load("<label text=\"ab\"/>");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetUnderline());
    EXPECT_FALSE(plain->GetWordBreak());
}

// The renderer is set to a 1024 by 768 source resolution, and its scene is begun so draws are
// accepted. The call log is then cleared so Drawn sees only draws made by the test.
class LabelDrawTest : public LabelWidgetTest {
protected:
    void SetUp() override
    {
        LabelWidgetTest::SetUp();
        m_Renderer = std::make_unique<zq::graphics::CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        Calls().Clear();
    }

    void TearDown() override
    {
        // The renderer goes before the base teardown, while the recording device it draws to still
        // exists.
        m_Renderer.reset();
        LabelWidgetTest::TearDown();
    }

    // The extent of the vertices drawn since the log was cleared; empty when nothing was drawn.
    zq::misc::Rect<float> Drawn(size_t& vertices)
    {
        // Flush runs first so vertices still queued in the renderer reach the call log before it
        // is read.
        m_Renderer->Flush();
        // These sentinels stay in place when nothing is drawn, which gives a negative width.
        // Callers therefore check the vertex count before using the rectangle.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        vertices = 0;
        for (const auto& draw : Calls().Draws()) {
            for (const auto& v : draw.vertices) {
                // Each coordinate is shifted by 0.5 before it is compared, and the tests' expected
                // edges are in these shifted units.
                left = std::min(left, v.x + 0.5f);
                right = std::max(right, v.x + 0.5f);
                top = std::min(top, v.y + 0.5f);
                bottom = std::max(bottom, v.y + 0.5f);
                ++vertices;
            }
        }
        // The log is cleared so the next call measures only later draws.
        Calls().Clear();
        return zq::misc::Rect<float>(left, top, right - left, bottom - top);
    }

    std::unique_ptr<zq::graphics::CRenderer> m_Renderer;
};

TEST_F(LabelDrawTest, TextIsDrawnInTheBoxAndAFontlessLabelDrawsOnlyItsChildren)
{
    const CLabelWidget::Ptr label = Make(L"ab");
    label->SetOffset(100, 50);
    label->SetSize(200, 40);
    // The insets are left 10, right 10, top 5 and bottom 5 inside the box at 100,50 sized 200 by
    // 40. The text area is therefore x 110..290 with its top at 55, and "ab", about 22 wide,
    // right-aligned starts past 200.
    label->SetInsets(zq::gui::Insets<float>(10, 10, 5, 5));
    label->SetJustifications(zq::gui::JustifyRight, zq::gui::JustifyTop);
    label->Draw(*m_Renderer);
    size_t vertices = 0;
    const zq::misc::Rect<float> text = Drawn(vertices);
    ASSERT_GT(vertices, 0u);
    // Right-aligned in the box 110..290, top at 55.
    EXPECT_GT(text.x, 200);
    // The right edge may reach 291, allowing one unit over the inner edge at 290.
    EXPECT_LE(text.x + text.width, 291);
    EXPECT_GE(text.y, 55);

    Log log;
    const CLabelWidget::Ptr fontless(new CLabelWidget(nullptr, L"ab", "label", 0, 0));
    fontless->SetSize(200, 40);
    // The frame is turned on, yet without a font the label draws neither text nor frame; only its
    // child's Draw shows in the log.
    fontless->SetTextFrame(true);
    fontless->AddWidget(new LogWidget("child", log));
    fontless->Draw(*m_Renderer);
    Drawn(vertices);
    EXPECT_EQ(vertices, 0u);
    EXPECT_EQ(log, Log({"child draw"}));
}

TEST_F(LabelDrawTest, FrameOutlinesTheTextBox)
{
    const CLabelWidget::Ptr label = Make(L"");
    label->SetSize(200, 40);
    // Left 10, right 20, top 5 and bottom 15 in a 200 by 40 box put the frame at x 10..180 and y
    // 5..25, each edge checked to within 1.
    label->SetInsets(zq::gui::Insets<float>(10, 20, 5, 15));
    label->SetTextFrame(true);
    label->Draw(*m_Renderer);
    size_t vertices = 0;
    const zq::misc::Rect<float> frame = Drawn(vertices);
    ASSERT_GT(vertices, 0u);
    EXPECT_NEAR(frame.x, 10, 1);
    EXPECT_NEAR(frame.y, 5, 1);
    EXPECT_NEAR(frame.x + frame.width, 180, 1);
    EXPECT_NEAR(frame.y + frame.height, 25, 1);
}

} // namespace
