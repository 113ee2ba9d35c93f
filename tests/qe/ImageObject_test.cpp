/*
 * Exercises an image scene object built on the "puff" texture: its hit test against texture pixels
 * or loaded alpha masks, with and without a turn, its drawn bounds, its XML save and load, and its
 * clone. The fixture drops any loaded alpha masks in SetUp and TearDown, so hit tests read the
 * texture's own pixels unless a test loads masks itself. SetPixel writes straight into the surface
 * buffer that CreateBuffer makes, so each case sets its pixel before calling IsContains.
 * SaveInScene and WithDeclaration carry an object to XML text and back into settings the loader
 * can parse.
 */
#include "anim/ParticleTestSupport.h"

#include "engine/core/Settings.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "qe/ImageObject.h"
#include "tools/zqalpha/AlphaBuilder.h"

#include <boost/intrusive_ptr.hpp>

using qe::CBaseSceneObject;
using qe::CImageObject;
using zq::graphics::Color;
using zq::misc::Vector;

namespace {

// "puff" (16 x 8, the top-left quarter of a 32 x 16 surface) with pixels the tests set, shown by an
// object at (100, 100) drawn twice its natural size.
class ImageObjectTest : public particletest::ParticleSystemTest {
protected:
    void SetUp() override
    {
        particletest::ParticleSystemTest::SetUp();
        MakeRenderer();
        // Loaded masks would decide hits in place of the pixels the tests write, so the singleton
        // is destroyed before each test as well as after it.
        zq::graphics::CTexturesAlpha::DestroyInstance();
        m_Texture = zq::core::CTextureManager::Instance().GetItem("puff");
        ASSERT_NE(m_Texture, nullptr);
        // Made before any SetPixel call, which writes into this buffer.
        m_Texture->CreateBuffer();
        m_Object.SetTextureId("puff");
        m_Object.SetPos(Vector<float>(100.0f, 100.0f));
        // 32 x 16 is twice the 16 x 8 texture size, so each texture pixel covers 2 x 2 units and
        // the object spans x 84 to 116 and y 92 to 108.
        m_Object.SetSize(Vector<float>(32.0f, 16.0f));
    }
    void TearDown() override
    {
        zq::graphics::CTexturesAlpha::DestroyInstance();
        particletest::ParticleSystemTest::TearDown();
    }

    // The stride is 32, the width of the whole surface, not the 16 of the image: pixel (12, 2) is
    // index 2 * 32 + 12 = 76. The top byte is alpha.
    void SetPixel(int x, int y, uint32_t argb) { m_Texture->GetSurface()->GetBuffer()[y * 32 + x] = argb; }

    zq::graphics::CTexture* m_Texture = nullptr;
    CImageObject m_Object;
};

// Writes the object inside a "scene" element and returns the writer's text; a failing GetText is
// recorded as a test failure and the text is returned as it stands.
std::string SaveInScene(CBaseSceneObject& object, bool stateOnly)
{
    zq::misc::CXmlWriter writer(false);
    {
        // The inner block ends the element before GetText reads the text.
        zq::misc::CXmlElement scene(writer, "scene");
        object.Save(scene, stateOnly);
    }
    std::string text;
    EXPECT_TRUE(writer.GetText(text));
    return text;
}

// The settings reader wants the declaration that the writer leaves out here.
std::string WithDeclaration(const std::string& xml)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml;
}

} // namespace

TEST_F(ImageObjectTest, HitsWhereThePixelUnderThePointHasAnyAlpha)
{
    EXPECT_EQ(m_Object.GetImage().GetTextureSize(), Vector<int>(16, 8));
    const float quarter = static_cast<float>(M_PI / 2);
    struct Case {
        uint32_t pixel; // texture pixel (12, 2)
        float angle;
        Vector<float> point;
        bool hit;
    };
    // Unturned, (108.5, 97) falls on pixel (12, 2); turned by a quarter, (103, 109) does.
    const Case cases[] = {
        {0x01000000u, 0.0f, {108.5f, 97.0f}, true},
        {0x00FFFFFFu, 0.0f, {108.5f, 97.0f}, false},
        {0xFF000000u, 0.0f, {110.5f, 97.0f}, false}, // pixel (13, 2) is clear
        {0xFF000000u, quarter, {103.0f, 109.0f}, true},
        {0x00FFFFFFu, quarter, {103.0f, 109.0f}, false},
        {0xFF000000u, quarter, {108.5f, 97.0f}, false},
        {0xFF000000u, 0.0f, {103.0f, 109.0f}, false}, // outside the unturned quadrilateral
    };
    // Unturned, (108.5 - 84) / 2 = 12.25 and (97 - 92) / 2 = 2.5 pick pixel (12, 2), while 110.5
    // gives 13.25, pixel (13, 2). Turned, (103, 109) lies (3, 9) from the centre, which turned
    // back a quarter is (9, -3), or (25, 5) from the corner: pixel (12, 2) again. Alpha 1 alone
    // hits; full colour at alpha 0 misses.
    for (const Case& c : cases) {
        SetPixel(12, 2, c.pixel);
        // The object keeps the angle from the previous case, so each case sets its own.
        m_Object.SetAngle(c.angle);
        EXPECT_EQ(m_Object.IsContains(c.point), c.hit)
            << std::hex << c.pixel << std::dec << " angle " << c.angle << " at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(ImageObjectTest, WithoutATextureNothingHitsAndTheIdIsLogged)
{
    zqtest::LogCapture log;
    CImageObject object;
    // No texture has this id, so the image holds none and the hit test below answers false.
    object.SetTextureId("nothing");
    EXPECT_EQ(object.GetImage().GetTexture(), nullptr);
    object.SetSize(Vector<float>(10.0f, 10.0f));
    EXPECT_FALSE(object.IsContains(Vector<float>(1.0f, 1.0f)));
    EXPECT_TRUE(log.Contains("[quest][2]: Error using texture tex_id=nothing")) << log.Text();
    EXPECT_EQ(object.GetTotalTime(), 0.0f);
}

TEST_F(ImageObjectTest, DrawsScaledToItsSizeAndCentredOnItsPosition)
{
    // The result of this first call is dropped; only the vertices returned after DrawGame are
    // measured.
    Vertices();
    m_Object.DrawGame(m_Renderer.get());
    const auto drawn = Vertices();
    ASSERT_FALSE(drawn.empty());
    float left = drawn[0].x, right = drawn[0].x, top = drawn[0].y, bottom = drawn[0].y;
    for (const auto& v : drawn) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    // Bounds are 100 ± 16 across and 100 ± 8 down, each 0.5 lower: 84 - 0.5 = 83.5, 116 - 0.5 =
    // 115.5, 92 - 0.5 = 91.5, 108 - 0.5 = 107.5.
    EXPECT_NEAR(left, 83.5f, 1e-3);
    EXPECT_NEAR(right, 115.5f, 1e-3);
    EXPECT_NEAR(top, 91.5f, 1e-3);
    EXPECT_NEAR(bottom, 107.5f, 1e-3);
}

TEST_F(ImageObjectTest, ColourIsSavedInStateOnlyWhenItIsNotWhite)
{
    // A white object writes no colour attribute in a state-only save.
    EXPECT_EQ(SaveInScene(m_Object, true).find("color="), std::string::npos);
    m_Object.SetColor(Color(255, 255, 0, 0));
    const std::string red = SaveInScene(m_Object, true);
    // 0xFFFF0000 read as a signed 32-bit number is -65536.
    EXPECT_NE(red.find("color=\"-65536\""), std::string::npos) << red;
    // State-only output leaves out the texture id and the position.
    EXPECT_EQ(red.find("image_id="), std::string::npos) << red;
    EXPECT_EQ(red.find("offset="), std::string::npos) << red;
}

TEST_F(ImageObjectTest, FullSaveLoadsBackIntoAnEqualObject)
{
    m_Object.SetAngle(0.5f);
    m_Object.SetPos(Vector<float>(12.25f, -3.0f));
    m_Object.SetColor(Color(128, 1, 2, 3));
    m_Object.SetId("cup");
    // Angle, position, colour and id all differ from the defaults, so each must survive the round
    // trip for the checks to pass.
    const std::string xml = SaveInScene(m_Object, false);
    EXPECT_NE(xml.find("type=\"image\""), std::string::npos) << xml;

    zq::core::CSettings settings;
    ASSERT_TRUE(settings.ParseXml(WithDeclaration(xml))) << xml;
    CImageObject loaded;
    // The parsed root is the scene element; its "object" child is read with stateOnly false.
    loaded.Load(settings.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("object")), false);
    EXPECT_EQ(loaded.GetId(), "cup");
    EXPECT_EQ(loaded.GetPos(), Vector<float>(12.25f, -3.0f));
    EXPECT_FLOAT_EQ(loaded.GetAngle(), 0.5f);
    EXPECT_EQ(loaded.GetSize(), Vector<float>(32.0f, 16.0f));
    EXPECT_EQ(loaded.GetColor(), Color(128, 1, 2, 3));
    EXPECT_STREQ(loaded.GetTextureId().c_str(), "puff");
    // The id alone brings back the very texture the fixture holds.
    EXPECT_EQ(loaded.GetImage().GetTexture(), m_Texture);

    // A state-only load without a colour makes the object white again and keeps the rest.
    zq::core::CSettings state;
    // This state carries an offset, yet the position checked below stays as it was.
    ASSERT_TRUE(state.ParseXml(WithDeclaration("<object id=\"cup2\" offset=\"1 1\"/>")));
    loaded.Load(state.GetFirstChildRef(), true);
    EXPECT_EQ(loaded.GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(loaded.GetPos(), Vector<float>(12.25f, -3.0f));
    EXPECT_EQ(loaded.GetId(), "cup2");
}

TEST_F(ImageObjectTest, CloneCopiesTheImageAndEveryField)
{
    m_Object.SetId("cup");
    m_Object.SetAngle(0.25f);
    // The count of 1 checked below is this one pointer's alone.
    boost::intrusive_ptr<CBaseSceneObject> copy(m_Object.Clone());
    auto* image = dynamic_cast<CImageObject*>(copy.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRefCount(), 1u);
    EXPECT_EQ(image->GetId(), "cup");
    EXPECT_EQ(image->GetPos(), m_Object.GetPos());
    EXPECT_EQ(image->GetAngle(), 0.25f);
    EXPECT_EQ(image->GetImage().GetTexture(), m_Texture);
    // The pixel is written after cloning and the copy still hits on it, so both objects read the
    // same texture.
    SetPixel(12, 2, 0xFF000000u);
    image->SetAngle(0.0f);
    EXPECT_TRUE(image->IsContains(Vector<float>(108.5f, 97.0f)));
}

TEST_F(ImageObjectTest, WithAlphaMasksLoadedTheMaskDecides)
{
    // The game always has the masks: the hit must then follow the mask, not the texture's pixels.
    std::vector<uint8_t> opaque(16 * 8, 0);
    // Index 2 * 16 + 12 = 44: the mask is packed at the image's width of 16, not the surface's 32.
    opaque[2 * 16 + 12] = 1; // pixel (12, 2)
    zq::tools::CAlphaBuilder builder;
    ASSERT_TRUE(builder.AddMask("puff", 16, 8, opaque));
    const std::string masks = builder.Build();
    ASSERT_TRUE(zq::graphics::CTexturesAlpha::Instance().LoadFromMemory(reinterpret_cast<const uint8_t*>(masks.data()),
                                                                         masks.size()));
    // The texture's pixels are set against the mask, so each answer can only come from the mask.
    SetPixel(12, 2, 0x00000000u);
    SetPixel(13, 2, 0xFF000000u);
    EXPECT_TRUE(m_Object.IsContains(Vector<float>(108.5f, 97.0f)));  // mask opaque, pixel clear
    EXPECT_FALSE(m_Object.IsContains(Vector<float>(110.5f, 97.0f))); // mask clear, pixel opaque
    m_Object.SetAngle(static_cast<float>(M_PI / 2));
    EXPECT_TRUE(m_Object.IsContains(Vector<float>(103.0f, 109.0f)));
}
