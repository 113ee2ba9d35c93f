/*
 * Exercises image objects and nested clip objects through a fixture that makes a renderer and
 * declares three clips before each test. Objects are either built directly from a texture name or
 * found by id in a loaded CClip. They are then drawn through the fixture's renderer and judged by
 * the vertices it collected. Draw empties the collected vertices first, so each result holds one
 * draw only. Playback tests advance time with Run or Frame, then read times and animation states
 * from both the outer object and the clip it nests.
 */
#include "ClipTestSupport.h"

#include "engine/anim/ClipViewObject.h"
#include "engine/anim/ImageObject.h"

using namespace cliptest;
using zq::misc::Poly;
using zq::misc::Poly4FromRect;
using zq::misc::Rect;
using zq::misc::anim::CClipObject;
using zq::misc::anim::CClipViewObject;
using zq::misc::anim::CImageObject;

namespace {

// "stage" holds an image with a position but no contour, plus two views of "inner": one without a
// contour and one with a 100 by 40 contour. "self" nests itself, so loading it ends only at the
// nesting limit.
const char kClips[] =
    "<Clip id=\"stage\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">"
    "  <image id=\"bare\" i_id=\"puff\" p=\"30 40\" vis=\"true\"/>"
    "  <clip id=\"plain\" clip_id=\"inner\" vis=\"true\"/>"
    "  <clip id=\"sized\" clip_id=\"inner\" py=\"-50 -20 50 -20 50 20 -50 20\" vis=\"true\">"
    "    <kp t=\"0\" py=\"-50 -20 50 -20 50 20 -50 20\" c=\"-1\"/><kp t=\"1000\" py=\"-50 -20 50 -20 50 20 -50 20\" c=\"-1\"/>"
    "  </clip>"
    "</Clip>"
    "<Clip id=\"inner\" x=\"0\" y=\"0\" w=\"40\" h=\"20\">"
    "  <image id=\"dot\" i_id=\"puff\" vis=\"true\"><kp t=\"0\" c=\"-1\"/><kp t=\"1000\" c=\"-1\"/></image>"
    "</Clip>"
    "<Clip id=\"self\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"><clip id=\"again\" clip_id=\"self\" vis=\"true\"/></Clip>";

class ImageObjectTest : public ClipTest
{
protected:
    void SetUp() override
    {
        ClipTest::SetUp();
        MakeRenderer();
        DeclareClips(kClips);
    }

    std::vector<PretransformedVertex> Draw(const CClipObject& object)
    {
        // Reading the vertices before drawing discards whatever earlier calls left, so the
        // returned list is this object's draw alone.
        Vertices();
        object.Draw(m_Renderer.get());
        return Vertices();
    }
};

// The vertex nearest to the point.
PretransformedVertex Nearest(const std::vector<PretransformedVertex>& vertices, float x, float y)
{
    // Compares squared distances, and on a tie the earlier vertex stays; at(0) throws on an empty
    // list.
    PretransformedVertex best = vertices.at(0);
    for (const auto& v : vertices) {
        if ((v.x - x) * (v.x - x) + (v.y - y) * (v.y - y) < (best.x - x) * (best.x - x) + (best.y - y) * (best.y - y))
            best = v;
    }
    return best;
}

} // namespace

TEST_F(ImageObjectTest, TextureByNameAndItsSizeAsTheResetContour)
{
    CImageObject image("puff");
    EXPECT_STREQ(image.GetImageId().c_str(), "puff");
    EXPECT_STREQ(image.GetResourceId().c_str(), "puff");
    EXPECT_STREQ(image.GetType(), "image");
    // The expected reset contour is the 16 by 8 frame of "puff", centred on the origin.
    EXPECT_EQ(image.GetPoly(), Poly4FromRect(Rect<float>(-8, -4, 16, 8)));

    // An unknown name shows nothing and keeps the contour.
    image.SetImage("nothing");
    EXPECT_EQ(image.GetTexture(), nullptr);
    // A failed SetImage also clears the image id, while the resource id was checked before it.
    EXPECT_STREQ(image.GetImageId().c_str(), "");
    EXPECT_EQ(image.GetPoly(), Poly4FromRect(Rect<float>(-8, -4, 16, 8)));
    EXPECT_TRUE(Draw(image).empty());

    // Declared without a contour: nothing to see until ResetPoly.
    CClip clip;
    ASSERT_TRUE(clip.Load("stage", true));
    CClipObject* bare = clip.FindObject("bare");
    ASSERT_NE(bare, nullptr);
    // Loaded from a declaration with no py, the contour is the default Poly<4>, so the drawn
    // extent has no width.
    EXPECT_EQ(bare->GetPoly(), Poly<4>());
    const Extent none = ExtentOf(Draw(*bare));
    EXPECT_EQ(none.right - none.left, 0.0f);
    bare->ResetPoly();
    EXPECT_EQ(bare->GetPoly(), Poly4FromRect(Rect<float>(-8, -4, 16, 8)));
    // Textured draws are shifted by half a pixel.
    const Extent e = ExtentOf(Draw(*bare));
    // Worked: position (30, 40) plus the contour spans 22..38 by 36..44, and the half-pixel shift
    // moves the edges to 21.5, 35.5, 37.5 and 43.5.
    EXPECT_NEAR(e.left, 21.5f, 0.01f);
    EXPECT_NEAR(e.top, 35.5f, 0.01f);
    EXPECT_NEAR(e.right, 37.5f, 0.01f);
    EXPECT_NEAR(e.bottom, 43.5f, 0.01f);
}

TEST_F(ImageObjectTest, FlipsMirrorThePicture)
{
    struct Case
    {
        uint32_t flips;
        float u, v; // at the quadrilateral's top-left corner
    };
    // The texture's frame covers u and v 0..0.5 of its surface.
    const Case cases[] = {{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0.5f}, {3, 0.5f, 0.5f}};
    CImageObject image("puff");
    image.DoSetPos(Vector<float>(100, 100));
    for (const Case& c : cases) {
        image.SetFlipFlags(c.flips);
        const auto vertices = Draw(image);
        ASSERT_FALSE(vertices.empty());
        // At (100, 100) the top-left corner is (92, 96), or (91.5, 95.5) after the shift. Flip 1
        // moves u there to 0.5, flip 2 moves v there to 0.5, and flip 3 moves both.
        const PretransformedVertex corner = Nearest(vertices, 92, 96);
        EXPECT_NEAR(corner.x, 91.5f, 0.01f);
        EXPECT_NEAR(corner.y, 95.5f, 0.01f);
        EXPECT_NEAR(corner.u, c.u, 0.001f) << "flips " << c.flips;
        EXPECT_NEAR(corner.v, c.v, 0.001f) << "flips " << c.flips;
    }
}

TEST_F(ImageObjectTest, PlacementChangesBelowATolerancePassUnseen)
{
    CImageObject image("puff");
    const Poly<4> base = Poly4FromRect(Rect<float>(-10, -10, 20, 20));
    image.SetPoly(base);
    EXPECT_EQ(image.GetDrawPoly().points[0], Vector<float>(-10, -10));

    // An offset of 0.0009 is below the tolerance, so neither the stored contour nor the draw
    // contour moves, and an angle of 0.0009 reads back as zero.
    image.SetPoly(base + Vector<float>(0.0009f, 0));
    EXPECT_EQ(image.GetDrawPoly().points[0], Vector<float>(-10, -10));
    EXPECT_EQ(image.GetPoly().points[0], Vector<float>(-10, -10));
    image.SetAngle(0.0009f);
    EXPECT_EQ(image.GetAngle(), 0.0f);

    // An offset of 0.01 passes, and the draw contour is the contour plus the position: -10 + 0.01
    // + 5 = -4.99.
    image.SetPoly(base + Vector<float>(0.01f, 0));
    EXPECT_NEAR(image.GetDrawPoly().points[0].x, -9.99f, 0.0001f);
    image.DoSetPos(Vector<float>(5, 0));
    EXPECT_NEAR(image.GetDrawPoly().points[0].x, -4.99f, 0.0001f);
}

TEST_F(ImageObjectTest, AnimationRunsOnFrameTimeAndRestartsOnPlay)
{
    CImageObject image("blink");
    ASSERT_TRUE(image.GetTexture()->IsAnimated());
    image.DoSetPos(Vector<float>(100, 100));
    // The frame of "blink" is told by u at the top-left corner: under 0.25 means the first frame.
    const auto frameOf = [&]() { return Nearest(Draw(image), 92, 96).u < 0.25f ? 0 : 1; };
    EXPECT_EQ(frameOf(), 0);
    // Runs whatever the play state.
    Frame(60);
    image.Update();
    // After 60 ms the frame time is 60 and the second frame shows, though Play was never called;
    // Play then sets the frame time back to 0.
    EXPECT_EQ(image.GetFrameTime(), 60);
    EXPECT_EQ(frameOf(), 1);
    image.Play();
    EXPECT_EQ(image.GetFrameTime(), 0);
    EXPECT_EQ(frameOf(), 0);
}

TEST_F(ImageObjectTest, AdditiveBlendLastsForTheObjectOnly)
{
    CImageObject image("puff");
    image.SetAdditiveBlend(true);
    // Color takes alpha first, so (128, 255, 0, 0) packs to 0x80FF0000. After the draw the device
    // still holds the additive mode, while the renderer's own mode is back to normal.
    image.SetColor(Color(128, 255, 0, 0));
    image.DoSetPos(Vector<float>(100, 100));
    image.Draw(m_Renderer.get());
    EXPECT_EQ(m_Renderer->GetDevice()->GetBlendMode(), static_cast<uint32_t>(zq::graphics::BlendAdditive));
    EXPECT_EQ(m_Renderer->GetBlendMode(), zq::graphics::BlendNormal);
    const auto vertices = Vertices();
    ASSERT_FALSE(vertices.empty());
    EXPECT_EQ(vertices[0].diffuse, 0x80FF0000u);
}

TEST_F(ImageObjectTest, NestedClipSizeComesFromTheContour)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("stage", true));
    auto* plain = dynamic_cast<CClipViewObject*>(clip.FindObject("plain"));
    auto* sized = dynamic_cast<CClipViewObject*>(clip.FindObject("sized"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(sized, nullptr);
    // Without a contour the nested clip's size stays zero until ResetPoly sets it to the inner
    // declaration's 40 by 20; a 100 by 40 contour gives the size directly.
    EXPECT_EQ(plain->GetClip().GetSize(), Vector<float>(0, 0));
    EXPECT_EQ(sized->GetClip().GetSize(), Vector<float>(100, 40));
    EXPECT_EQ(sized->GetPoly(), Poly4FromRect(Rect<float>(-50, -20, 100, 40)));
    EXPECT_STREQ(sized->GetType(), "clip");
    EXPECT_STREQ(CClipViewObject::GetClassType(), "clip");
    EXPECT_STREQ(sized->GetResourceId().c_str(), "inner");
    plain->ResetPoly();
    EXPECT_EQ(plain->GetClip().GetSize(), Vector<float>(40, 20));

    // The object's view settings are the nested clip's.
    sized->DoSetPos(Vector<float>(3, 4));
    sized->SetAngle(0.5f);
    sized->AddFlipFlags(2);
    EXPECT_EQ(sized->GetClip().GetPos(), Vector<float>(3, 4));
    EXPECT_EQ(sized->GetClip().GetAngle(), 0.5f);
    EXPECT_EQ(sized->GetClip().GetFlipFlags(), 2u);
}

TEST_F(ImageObjectTest, NestedClipPlaybackReachesBothTimelines)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("stage", true));
    auto* sized = dynamic_cast<CClipViewObject*>(clip.FindObject("sized"));
    ASSERT_NE(sized, nullptr);
    CClipObject* dot = sized->GetClip().FindObject("dot");
    ASSERT_NE(dot, nullptr);
    // Run(200) brings both timelines to 200. While paused, the next 300 ms add nothing, and after
    // Play another 100 ms give 300 on both. SetTime with true passes 700 into the nested clip too.
    Run(200);
    sized->Pause();
    EXPECT_EQ(sized->GetAnimationState(), CClipObject::AnimationStatePaused);
    EXPECT_EQ(dot->GetAnimationState(), CClipObject::AnimationStatePaused);
    Run(300);
    EXPECT_EQ(sized->GetTime(), 200);
    EXPECT_EQ(dot->GetTime(), 200);
    sized->Play();
    Run(100);
    EXPECT_EQ(sized->GetTime(), 300);
    EXPECT_EQ(dot->GetTime(), 300);
    sized->SetTime(700, true);
    EXPECT_EQ(dot->GetTime(), 700);
    sized->Stop();
    EXPECT_EQ(dot->GetAnimationState(), CClipObject::AnimationStateStopped);

    // A clone plays a clip of its own.
    std::unique_ptr<CClipObject> clone(sized->Clone());
    auto* copy = dynamic_cast<CClipViewObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The clone's "dot" differs from the original's, so each copy plays a nested clip of its own.
    EXPECT_NE(copy->GetClip().FindObject("dot"), dot);
    EXPECT_NE(copy->GetClip().FindObject("dot"), nullptr);
}

TEST_F(ImageObjectTest, AClipThatContainsItselfStopsNesting)
{
    // Captures the log so the nesting warning can be checked after loading.
    zqtest::LogCapture log;
    CClip clip;
    ASSERT_TRUE(clip.Load("self", true));
    int depth = 0;
    const CClip* level = &clip;
    // Walks down through the first object of each level, which in "self" is the clip view "again",
    // until a nested clip holds no objects.
    while (!level->GetObjects().empty()) {
        level = &static_cast<const CClipViewObject*>(level->GetObjects()[0])->GetClip();
        ++depth;
    }
    // The outer clip's object, then one for each nested clip loaded.
    EXPECT_EQ(depth, CClipViewObject::kMaxNesting + 1);
    EXPECT_TRUE(log.Contains("nests clips too deeply"));
}
