/*
 * Tests how a text object sizes its box to its text, shifts its box and contour about the edge or
 * centre that its flags fix, and draws its background and blend mode. A fixed-pitch font, where
 * every glyph is 10 by 20, is served from an in-memory pack and registered through a font
 * declaration. Because of that font, each expected width is ten times the character count. Each
 * test builds its own text object, often through Place, and then checks local bounds, the absolute
 * bounding rectangle, key-point contours or the renderer's recorded vertices and state.
 */
#include "ClipTestSupport.h"
#include "ClipObjectTestSupport.h"
#include "graphics/FontTestSupport.h"

#include "engine/anim/ImageObject.h"
#include "engine/anim/TextObject.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/misc/StringTable.h"
#include "support/ScopedPack.h"

#include <cstring>

using namespace cliptest;
using zq::misc::Location;
using zq::misc::Poly4FromRect;
using zq::misc::Rect;
using zq::misc::anim::CImageObject;
using zq::misc::anim::CTextObject;
using zq::misc::anim::TextTypeData;

namespace {

// Every character 10 wide and 20 high, no padding.
const char kFont[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                     "<Font Padding=\"0 0 0 0\" Space=\"10\" PixHeight=\"20\" Baseline=\"16\" SymbolGap=\"0\" LineGap=\"0\">"
                     "<Char Code=\"x\" Width=\"10\" Rect=\"0 0 10 20\"/>"
                     "<Char Code=\"$\" Width=\"10\" Rect=\"10 0 20 20\"/>"
                     "<Char Code=\"o\" Width=\"10\" Rect=\"20 0 30 20\"/>"
                     "<Char Code=\" \" Width=\"10\" Rect=\"30 0 40 20\"/>"
                     "</Font>";
// Declares one font with the id "main", whose glyph file is the pack entry written in SetUp, so
// that SetFont("main") resolves.
const char kFonts[] = "<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"tex\" file=\"fonts/main.xml\"/></fonts>";

class TextObjectTest : public ClipTest
{
protected:
    void SetUp() override
    {
        // The renderer must exist before the font textures and fonts are loaded, and the pack must
        // hold fonts/main.xml before LoadAll reads the declaration that names it.
        ClipTest::SetUp();
        MakeRenderer();
        m_Pack = std::make_unique<zqtest::ScopedPack>(zqtest::ScopedPack::Files{{"fonts/main.xml", kFont}});
        m_FontTextures = std::make_unique<zqtest::FontTextures>(64, 32);
        m_Declarations.LoadText(kFonts, std::strlen(kFonts), nullptr);
        int count = 0;
        zq::core::CFontManager::Instance().LoadAll(m_Declarations.GetRootGroup(), &count);
        // Every test that sets the font "main" depends on this lookup, so a failed load stops the
        // test here rather than giving wrong sizes later.
        ASSERT_NE(zq::core::CFontManager::Instance().GetItem("main"), nullptr);
    }

    void TearDown() override
    {
        // Tears down in the reverse order of SetUp, so the textures and pack go before the base
        // fixture they were made on.
        m_FontTextures.reset();
        m_Pack.reset();
        ClipTest::TearDown();
    }

    // A 40 x 20 box on a contour of the same size centred at (100, 100).
    static void Place(CTextObject& text, uint32_t flags)
    {
        text.SetFont("main");
        text.SetTextFlags(flags);
        text.SetBounds(Rect<float>(0, 0, 40, 20), false);
        text.SetPoly(Poly4FromRect(Rect<float>(-20, -10, 40, 20)));
        // With the contour centred on the origin, the absolute box is x 80 to 120 and y 90 to 110,
        // which is the "before" of every placement case.
        text.DoSetPos(Vector<float>(100, 100));
    }

    std::unique_ptr<zqtest::ScopedPack> m_Pack;
    std::unique_ptr<zqtest::FontTextures> m_FontTextures;
    zq::core::CResourceDeclarations m_Declarations;
};

Rect<float> Absolute(const Location& location)
{
    // Returns the world-space box of the contour, not the local bounds that GetBounds returns.
    return location.GetPoly().GetBoundingRect();
}

void ExpectRect(const Rect<float>& r, float x, float y, float w, float h, const std::string& what)
{
    // A tolerance of 0.01 absorbs float rounding in the layout, and every failure is labelled with
    // the case name.
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

} // namespace

TEST_F(TextObjectTest, TheBoxGrowsAboutTheEdgeOrCentreTheFlagsFix)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        const char* text;
        Rect<float> bounds;
        // Placement trace: eight glyphs make 80 wide. Growing about the centre gives 100 - 40 =
        // 60, keeping the left edge holds x at 80, and keeping the right edge holds 120, so x =
        // 40. "xxx xxx" does not fit in 40, so it wraps to two lines, 40 high, and y becomes 80,
        // 90 or 70.
        Rect<float> placed; // absolute, the 80 x 40 box around (100, 100) before
    };
    const Case cases[] = {
        {"about both centres", 0x0492, "xxxxxxxx", {0, 0, 80, 20}, {60, 90, 80, 20}},
        {"left edge kept", 0x0452, "xxxxxxxx", {0, 0, 80, 20}, {80, 90, 80, 20}},
        {"right edge kept", 0x0512, "xxxxxxxx", {0, 0, 80, 20}, {40, 90, 80, 20}},
        {"no horizontal growth flag", 0x0412, "xxxxxxxx", {0, 0, 80, 20}, {80, 90, 40, 20}},
        {"a shorter text leaves the box", 0x0492, "xx", {0, 0, 40, 20}, {80, 90, 40, 20}},
        {"word wrap grows about the vertical centre", 0x1492, "xxx xxx", {0, 0, 40, 40}, {80, 80, 40, 40}},
        {"word wrap downwards", 0x1292, "xxx xxx", {0, 0, 40, 40}, {80, 90, 40, 40}},
        {"word wrap upwards", 0x1892, "xxx xxx", {0, 0, 40, 40}, {80, 70, 40, 40}},
    };
    for (const Case& c : cases) {
        CTextObject text;
        Place(text, c.flags);
        text.SetText(std::string(c.text));
        // Bounds stay local at the origin, and only their size follows the text.
        const Rect<float>& b = text.GetBounds();
        ExpectRect(b, c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height, std::string(c.what) + ": bounds");
        ExpectRect(Absolute(text.GetLocation()), c.placed.x, c.placed.y, c.placed.width, c.placed.height,
                   std::string(c.what) + ": placement");
    }
}

TEST_F(TextObjectTest, KeyPointsGrowWithTheBox)
{
    // The description's type data carries the font, flags, 40 by 20 size and text that Load
    // applies, so the box grows to 80 during loading.
    TextTypeData data;
    data.font = zq::String<char, 88>("main");
    data.flags = 0x0492;
    data.w = 40;
    data.h = 20;
    data.text = zq::String<char, 56>("xxxxxxxx");
    KeyPoint key = Key(0, 100, 100);
    const float contour[8] = {-20, -10, 20, -10, 20, 10, -20, 10};
    std::memcpy(key.contour, contour, sizeof(contour));
    KeyPoint later = key;
    later.time = 1000;
    later.x = 300;
    // The contour goes onto both key points and onto the description itself, so the object's own
    // contour and its keys start the same.
    Description description(ClipObjectBase::KindText, {key, later}, {}, &data, sizeof(data));
    std::memcpy(description.Get()->contour, contour, sizeof(contour));
    description.Get()->x = 100;
    description.Get()->y = 100;

    CTextObject text;
    text.Load(description.Get(), nullptr);
    ExpectRect(text.GetBounds(), 0, 0, 80, 20, "bounds");
    // Growing the box must give the object its own copy of the keys, because the description's
    // keys are left at -20.
    ASSERT_TRUE(text.HasOwnKeyPoints());
    for (int i = 0; i < 2; ++i) {
        const KeyPoint& k = text.GetKeyPoints()[i];
        // Points 0 and 2 of the contour double from ±20 to ±40 as the width doubles, while y at
        // index 5 stays 10 because the height stays 20.
        EXPECT_NEAR(k.contour[0], -40.0f, 0.01f) << i;
        EXPECT_NEAR(k.contour[4], 40.0f, 0.01f) << i;
        EXPECT_NEAR(k.contour[5], 10.0f, 0.01f) << i;
    }
    // Only the contour grows: the later key's position of 300 is kept.
    EXPECT_NEAR(text.GetKeyPoints()[1].x, 300.0f, 0.01f);
    // The description keeps its keys.
    EXPECT_EQ(description.Get()->GetKeyPoints()[0].contour[0], -20.0f);
    // A copy owns its own grown keys.
    std::unique_ptr<CClipObject> copy(text.Clone());
    // The clone's key array differs from the original's, yet it holds the grown contour.
    EXPECT_NE(copy->GetKeyPoints(), text.GetKeyPoints());
    EXPECT_NEAR(copy->GetKeyPoints()[0].contour[0], -40.0f, 0.01f);
}

TEST_F(TextObjectTest, StringReferencesAreFormatted)
{
    const char strings[] = "<?xml version=\"1.0\"?><strings><s id=\"12\">oxo</s></strings>";
    // Id 12 maps to "oxo", which the "$12" references below resolve through the process-wide
    // string table.
    ASSERT_TRUE(zq::misc::CStringTable::Instance().BuildFromXml(strings, std::strlen(strings)));
    CTextObject text;
    Place(text, 0x0492);
    struct Case
    {
        const char* source;
        const wchar_t* shown;
    };
    // "$12" becomes the table entry, "$$" becomes a literal dollar sign, and a reference in
    // mid-text is replaced in place, so "x$12x" becomes "xoxox".
    const Case cases[] = {{"$12", L"oxo"}, {"$$", L"$"}, {"x$12x", L"xoxox"}};
    for (const Case& c : cases) {
        text.SetText(std::string(c.source));
        EXPECT_EQ(text.GetText(), c.shown) << c.source;
        // A narrow-string source is kept verbatim next to the formatted text.
        EXPECT_EQ(text.GetTextSource(), c.source);
    }
    text.SetText(std::wstring(L"$12"));
    EXPECT_EQ(text.GetText(), L"oxo");
    // Wide text is still formatted, but it records no source.
    EXPECT_EQ(text.GetTextSource(), "");
}

TEST_F(TextObjectTest, FontAndBackgroundLookups)
{
    CTextObject text;
    // A fresh object has no font id.
    EXPECT_STREQ(text.GetFontId().c_str(), "");
    text.SetFont("main");
    EXPECT_STREQ(text.GetFontId().c_str(), "main");
    // An unknown font keeps the one there is; an unknown background is stored as none.
    text.SetFont("missing");
    EXPECT_STREQ(text.GetFontId().c_str(), "main");
    text.SetBackground("puff");
    EXPECT_STREQ(text.GetBackgroundId().c_str(), "puff");
    text.SetBackground("missing");
    EXPECT_EQ(text.GetBackground(), nullptr);
    // A fresh object starts with kDefaultTextFlags, so the result after removing WordWrap and
    // adding TextLeft is fixed.
    EXPECT_EQ(text.GetTextFlags(), CTextObject::kDefaultTextFlags);
    text.RemTextFlags(CTextObject::WordWrap);
    text.AddTextFlags(CTextObject::TextLeft);
    EXPECT_EQ(text.GetTextFlags(), 0x0493u);
    // Left, middle and centre map onto the layout's flags; the growth flags do not.
    EXPECT_EQ(text.GetRenderFlags(), 0x0020u | 0x0040u | 0x0200u);
}

TEST_F(TextObjectTest, TheBackgroundBoxIsStretchedOntoTheContour)
{
    struct Case
    {
        uint32_t flips;
        float left, right;
    };
    // Bounds 40 x 20 with insets 5, 5, 15, 5 on an 80 x 40 contour at (100, 100): twice the size.
    const Case cases[] = {{0, 50, 170}, {1, 30, 150}};
    for (const Case& c : cases) {
        CTextObject text;
        text.SetBounds(Rect<float>(0, 0, 40, 20), false);
        // The contour is twice the bounds, so everything drawn from the bounds is scaled by two
        // onto it.
        text.SetPoly(Poly4FromRect(Rect<float>(-40, -20, 80, 40)));
        text.DoSetPos(Vector<float>(100, 100));
        text.SetInsets(CTextObject::Insets{5, 5, 15, 5});
        text.SetBackground("puff");
        text.SetFlipFlags(c.flips);
        // Without a font the text changes nothing, and the background is still drawn.
        text.SetText(std::string("xxxxxxxxxxxx"));
        ExpectRect(text.GetBounds(), 0, 0, 40, 20, "no font");
        // The call discards any vertices recorded earlier, so the extent below covers only this
        // draw.
        Vertices();
        text.Draw(m_Renderer.get());
        const Extent e = ExtentOf(Vertices());
        // Each expected edge is half a pixel less than the exact value, which is where the
        // recorded vertices land.
        EXPECT_NEAR(e.left, c.left - 0.5f, 0.01f) << c.flips;
        EXPECT_NEAR(e.right, c.right - 0.5f, 0.01f) << c.flips;
        EXPECT_NEAR(e.top, 70.0f - 0.5f, 0.01f) << c.flips;
        // The nine-slice box tiles whole pieces of its edges, which may end short of the bottom.
        EXPECT_NEAR(e.bottom, 130.0f - 0.5f, 2.0f) << c.flips;
    }
}

TEST_F(TextObjectTest, AdditiveBlendEndsWithTheTextObject)
{
    CTextObject text;
    Place(text, 0x0492);
    text.SetText(std::string("xx"));
    text.SetBackground("puff");
    // With additive blending on, Draw must leave the device additive for its own output, and the
    // next object drawn must restore normal blending.
    text.SetAdditiveBlend(true);
    CImageObject after("puff");
    after.DoSetPos(Vector<float>(300, 300));
    Vertices();
    text.Draw(m_Renderer.get());
    EXPECT_EQ(m_Renderer->GetDevice()->GetBlendMode(), static_cast<uint32_t>(zq::graphics::BlendAdditive));
    after.Draw(m_Renderer.get());
    EXPECT_EQ(m_Renderer->GetDevice()->GetBlendMode(), static_cast<uint32_t>(zq::graphics::BlendNormal));
    EXPECT_EQ(m_Renderer->GetBlendMode(), zq::graphics::BlendNormal);
    // The text object's transform must not stay on the renderer after it draws: the matrix is back
    // to identity.
    EXPECT_EQ(m_Renderer->GetMatrix().m00, 1.0f);
    EXPECT_EQ(m_Renderer->GetMatrix().m20, 0.0f);
}
