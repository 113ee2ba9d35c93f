/*
 * Checks qe::CClipObject, a scene object that shows a clip named from kClips. It covers the time
 * SetClipId and Load leave the animation at, hit tests by the clip's box or by the alpha of the
 * "puff" texture, muting inside a hidden group, hit tests through a nested clip, and a save, load
 * and clone round trip. The fixture declares the clips, resets CTexturesAlpha and gives "puff" a
 * pixel buffer. Each test writes pixel (8, 4), which lies under the middle of the "stage" view,
 * and then calls IsContains.
 */
#include "anim/ClipTestSupport.h"

#include "engine/anim/ClipObject.h"
#include "engine/core/Settings.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "qe/ClipObject.h"
#include "qe/SceneGroup.h"

#include <boost/intrusive_ptr.hpp>

using qe::CBaseSceneObject;
using zq::misc::Vector;

namespace {

// "stage": a 100 x 50 view with "puff" (16 x 8) in its middle, played once over a second; "spin"
// only loops.
const char kClips[] =
    "<Clip id=\"stage\" x=\"0\" y=\"0\" w=\"100\" h=\"50\">"
    "  <image id=\"dot\" i_id=\"puff\" p=\"50 25\" py=\"-8 -4 8 -4 8 4 -8 4\" vis=\"true\">"
    "    <kp t=\"0\" p=\"50 25\" py=\"-8 -4 8 -4 8 4 -8 4\" c=\"-1\"/>"
    "    <kp t=\"1000\" p=\"50 25\" py=\"-8 -4 8 -4 8 4 -8 4\" c=\"-1\"/></image>"
    "</Clip>"
    "<Clip id=\"spin\" x=\"0\" y=\"0\" w=\"40\" h=\"20\">"
    "  <image id=\"dot\" i_id=\"puff\" at=\"1\" vis=\"true\"><kp t=\"0\" c=\"-1\"/><kp t=\"500\" c=\"-1\"/></image>"
    "</Clip>"
    "<Clip id=\"words\" x=\"0\" y=\"0\" w=\"100\" h=\"50\">"
    "  <text id=\"t\" tx=\"hello\" p=\"50 25\" py=\"-50 -25 50 -25 50 25 -50 25\" vis=\"true\"/>"
    "</Clip>";

class ClipObjectTest : public cliptest::ClipTest {
protected:
    void SetUp() override
    {
        cliptest::ClipTest::SetUp();
        MakeRenderer();
        DeclareClips(kClips);
        // CTexturesAlpha is destroyed here and again in TearDown, so nothing that singleton holds
        // outlives a test.
        zq::graphics::CTexturesAlpha::DestroyInstance();
        m_Texture = zq::core::CTextureManager::Instance().GetItem("puff");
        ASSERT_NE(m_Texture, nullptr);
        // CreateBuffer makes the surface buffer that SetPixel writes into.
        m_Texture->CreateBuffer();
    }
    void TearDown() override
    {
        zq::graphics::CTexturesAlpha::DestroyInstance();
        cliptest::ClipTest::TearDown();
    }

    // Buffer rows are 32 entries long, so pixel (8, 4) is entry 4 * 32 + 8 = 136.
    void SetPixel(int x, int y, uint32_t argb) { m_Texture->GetSurface()->GetBuffer()[y * 32 + x] = argb; }

    // Only "stage" and "spin" in kClips have a "dot" object.
    static int DotTime(const qe::CClipObject& object) { return object.GetClip().FindObject("dot")->GetTime(); }

    zq::graphics::CTexture* m_Texture = nullptr;
};

} // namespace

TEST_F(ClipObjectTest, SetClipIdShowsTheEndOfThePlayOnceAnimations)
{
    qe::CClipObject once;
    once.SetClipId("stage");
    // The dot's last key is at t=1000, and "stage" is shown at that end time.
    EXPECT_EQ(once.GetClipTime(), 1000.0f);
    EXPECT_EQ(DotTime(once), 1000);
    EXPECT_FALSE(once.GetClip().IsSoundsDisabled());
    EXPECT_STREQ(once.GetClipId().c_str(), "stage");

    qe::CClipObject looping;
    looping.SetClipId("spin");
    // The looping "spin" reports -1 and leaves its dot at time 0.
    EXPECT_EQ(looping.GetClipTime(), -1.0f);
    EXPECT_EQ(DotTime(looping), 0);
}

TEST_F(ClipObjectTest, AlphaDecidesWhetherTransparentPixelsHit)
{
    qe::CClipObject object;
    object.SetClipId("stage");
    // Making the position and size equal to the 100 x 50 view puts the view's middle (50, 25) at
    // (200, 200). The box then spans x 150 to 250, so x 251 is outside it.
    object.SetPos(Vector<float>(200.0f, 200.0f));
    object.SetSize(Vector<float>(100.0f, 50.0f));
    // The middle of the view is pixel (8, 4) of the image; (165, 185) is outside the image.
    struct Case {
        bool useAlpha;
        uint32_t pixel;
        Vector<float> point;
        bool hit;
    };
    // Without alpha, any point in the box hits, whatever the pixel. With alpha, a pixel whose
    // alpha byte is nonzero hits, even 0x01, and alpha 0 misses. (165, 185) lies 35 left of and 15
    // above the middle, which is off the 16 x 8 image, so it misses even over an opaque pixel.
    const Case cases[] = {
        {false, 0x00000000u, {200.0f, 200.0f}, true},
        {false, 0x00000000u, {165.0f, 185.0f}, true},
        {false, 0x00000000u, {251.0f, 200.0f}, false},
        {true, 0x01000000u, {200.5f, 200.5f}, true},
        {true, 0x00FFFFFFu, {200.5f, 200.5f}, false},
        {true, 0xFF000000u, {165.0f, 185.0f}, false},
    };
    for (const Case& c : cases) {
        SetPixel(8, 4, c.pixel);
        object.UseAlpha(c.useAlpha);
        EXPECT_EQ(object.IsContains(c.point), c.hit)
            << c.useAlpha << " " << std::hex << c.pixel << std::dec << " at " << c.point.x << "," << c.point.y;
    }

    // Too small to hit at all.
    object.SetSize(Vector<float>(100.0f, 0.05f));
    // The last case left alpha on, yet the flattened object still misses at its middle.
    EXPECT_FALSE(object.IsContains(Vector<float>(200.0f, 200.0f)));
}

TEST_F(ClipObjectTest, InAHiddenGroupTheClipIsSilentButKeepsRunning)
{
    boost::intrusive_ptr<qe::CSceneGroup> group(new qe::CSceneGroup);
    qe::CClipObject object;
    object.SetClipId("spin");
    object.SetParentGroup(group.get());
    object.Play();
    group->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    Frame(40.0);
    // After a frame of 40 this Update mutes the clip because its group is hidden. The next frame
    // shows the dot's time still advancing.
    object.Update();
    EXPECT_TRUE(object.GetClip().IsSoundsDisabled());
    const int t = DotTime(object);
    Frame(40.0);
    object.Update();
    EXPECT_GT(DotTime(object), t);

    group->ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    // Showing the group again unmutes the clip on the next Update. DisableSounds(true) then keeps
    // it muted even though the group is shown.
    object.Update();
    EXPECT_FALSE(object.GetClip().IsSoundsDisabled());
    object.DisableSounds(true);
    object.Update();
    EXPECT_TRUE(object.GetClip().IsSoundsDisabled());
}

TEST_F(ClipObjectTest, TextNeverHitsByAlpha)
{
    qe::CClipObject object;
    object.SetClipId("words");
    object.SetPos(Vector<float>(50.0f, 25.0f));
    object.SetSize(Vector<float>(100.0f, 50.0f));
    ASSERT_NE(object.GetClip().FindObject("t"), nullptr);
    // Without alpha the text's box hits. With alpha the same point misses.
    EXPECT_TRUE(object.IsContains(Vector<float>(50.5f, 25.5f)));
    object.UseAlpha(true);
    EXPECT_FALSE(object.IsContains(Vector<float>(50.5f, 25.5f)));
}

TEST_F(ClipObjectTest, HitWalkReachesImagesOfNestedClips)
{
    // "frame" (200 x 100) shows "stage" in its middle, whose middle is pixel (8, 4) of "puff".
    DeclareClips(std::string(kClips) +
                 "<Clip id=\"frame\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">"
                 "  <clip id=\"inner\" clip_id=\"stage\" p=\"100 50\" py=\"-50 -25 50 -25 50 25 -50 25\" vis=\"true\"/>"
                 "</Clip>");
    qe::CClipObject object;
    object.SetClipId("frame");
    object.SetPos(Vector<float>(300.0f, 300.0f));
    object.SetSize(Vector<float>(200.0f, 100.0f));
    object.UseAlpha(true);
    // The middle of "frame" falls on the middle of "inner", and so on pixel (8, 4) of "puff". An
    // opaque pixel hits and a transparent one misses, which shows the alpha test reaches the image
    // inside the nested clip.
    for (const uint32_t pixel : {0xFF000000u, 0x00FFFFFFu}) {
        SetPixel(8, 4, pixel);
        EXPECT_EQ(object.IsContains(Vector<float>(300.5f, 300.5f)), pixel != 0x00FFFFFFu) << std::hex << pixel;
    }
    // Inside the frame but outside the nested clip's image.
    SetPixel(8, 4, 0xFF000000u);
    // (220, 260) is 80 left of and 40 above the middle. That is inside the 200 x 100 frame but off
    // the nested image.
    EXPECT_FALSE(object.IsContains(Vector<float>(220.0f, 260.0f)));
}

TEST_F(ClipObjectTest, SaveLoadAndCloneKeepTheClip)
{
    qe::CClipObject object;
    object.SetClipId("stage");
    object.SetId("clock");
    object.SetPos(Vector<float>(200.0f, 200.0f));
    object.SetSize(Vector<float>(100.0f, 50.0f));
    object.SetAngle(0.25f);
    object.SetColor(zq::graphics::Color(200, 10, 20, 30));
    object.UseAlpha(true);
    zq::misc::CXmlWriter writer(false);
    {
        zq::misc::CXmlElement objects(writer, "objects");
        object.Save(objects, false);
    }
    std::string xml;
    ASSERT_TRUE(writer.GetText(xml));
    // The saved element names its type as clip and records the alpha flag.
    EXPECT_NE(xml.find("type=\"clip\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("use_alpha=\"true\""), std::string::npos) << xml;

    zq::core::CSettings settings;
    ASSERT_TRUE(settings.ParseXml("<?xml version=\"1.0\"?>\n" + xml));
    qe::CClipObject loaded;
    loaded.Load(settings.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("object")), false);
    EXPECT_STREQ(loaded.GetClipId().c_str(), "stage");
    EXPECT_TRUE(loaded.IsUsingAlpha());
    EXPECT_EQ(loaded.GetId(), "clock");
    EXPECT_EQ(loaded.GetPos(), Vector<float>(200.0f, 200.0f));
    EXPECT_FLOAT_EQ(loaded.GetAngle(), 0.25f);
    EXPECT_EQ(loaded.GetColor(), zq::graphics::Color(200, 10, 20, 30));
    EXPECT_EQ(loaded.GetSize(), Vector<float>(100.0f, 50.0f));
    EXPECT_EQ(DotTime(loaded), 1000); // shown at the end of its play-once animation, like SetClipId

    boost::intrusive_ptr<CBaseSceneObject> copy(loaded.Clone());
    auto& clone = static_cast<qe::CClipObject&>(*copy);
    EXPECT_STREQ(clone.GetClipId().c_str(), "stage");
    EXPECT_TRUE(clone.IsUsingAlpha());
    ASSERT_NE(clone.GetClip().FindObject("dot"), nullptr);
    // The clone's "dot" is a different object from the loaded one, so the clone owns its own copy
    // of the clip.
    EXPECT_NE(clone.GetClip().FindObject("dot"), loaded.GetClip().FindObject("dot"));
    // The clone hit-tests its own copy of the clip.
    clone.SetAngle(0.0f);
    SetPixel(8, 4, 0xFF000000u);
    EXPECT_TRUE(clone.IsContains(Vector<float>(200.5f, 200.5f)));
    SetPixel(8, 4, 0x00000000u);
    EXPECT_FALSE(clone.IsContains(Vector<float>(200.5f, 200.5f)));
}
