#include "anim/ClipTestSupport.h"

#include "engine/anim/ClipObject.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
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
        zq::graphics::CTexturesAlpha::DestroyInstance();
        m_Texture = zq::core::CTextureManager::Instance().GetItem("puff");
        ASSERT_NE(m_Texture, nullptr);
        m_Texture->CreateBuffer();
    }
    void TearDown() override
    {
        zq::graphics::CTexturesAlpha::DestroyInstance();
        cliptest::ClipTest::TearDown();
    }

    void SetPixel(int x, int y, uint32_t argb) { m_Texture->GetSurface()->GetBuffer()[y * 32 + x] = argb; }

    static int DotTime(const qe::CClipObject& object) { return object.GetClip().FindObject("dot")->GetTime(); }

    zq::graphics::CTexture* m_Texture = nullptr;
};

} // namespace

TEST_F(ClipObjectTest, SetClipIdShowsTheEndOfThePlayOnceAnimations)
{
    qe::CClipObject once;
    once.SetClipId("stage");
    EXPECT_EQ(once.GetClipTime(), 1000.0f);
    EXPECT_EQ(DotTime(once), 1000);
    EXPECT_FALSE(once.GetClip().IsSoundsDisabled());
    EXPECT_STREQ(once.GetClipId().c_str(), "stage");

    qe::CClipObject looping;
    looping.SetClipId("spin");
    EXPECT_EQ(looping.GetClipTime(), -1.0f);
    EXPECT_EQ(DotTime(looping), 0);
}

TEST_F(ClipObjectTest, AlphaDecidesWhetherTransparentPixelsHit)
{
    qe::CClipObject object;
    object.SetClipId("stage");
    object.SetPos(Vector<float>(200.0f, 200.0f));
    object.SetSize(Vector<float>(100.0f, 50.0f));
    // The middle of the view is pixel (8, 4) of the image; (165, 185) is outside the image.
    struct Case {
        bool useAlpha;
        uint32_t pixel;
        Vector<float> point;
        bool hit;
    };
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
    object.Update();
    EXPECT_TRUE(object.GetClip().IsSoundsDisabled());
    const int t = DotTime(object);
    Frame(40.0);
    object.Update();
    EXPECT_GT(DotTime(object), t);

    group->ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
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
    EXPECT_TRUE(object.IsContains(Vector<float>(50.5f, 25.5f)));
    object.UseAlpha(true);
    EXPECT_FALSE(object.IsContains(Vector<float>(50.5f, 25.5f)));
}
