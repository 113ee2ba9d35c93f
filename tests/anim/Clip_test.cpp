/*
 * Tests CClip, the runtime clip built from declared XML. They cover loading objects and paths by
 * clip name, reloading with or without resetting the view, copying, playback, and drawing through
 * a renderer whose vertices the fixture collects. ClipLoadTest declares three clips in SetUp
 * before any test body calls Load. ClipDrawTest adds DrawExtent, which reduces one draw to the
 * bounding box of its vertices. The draw cases place the clip at (500, 400), where the centre (50,
 * 50) of its 0..100 design rectangle lands, so a design x maps to 500 + (x - 50) times the
 * horizontal scale.
 */
#include "ClipTestSupport.h"

#include "engine/anim/ClipViewObject.h"
#include "engine/anim/ImageObject.h"

#include <cmath>

using namespace cliptest;
using zq::misc::anim::CClipObject;
using zq::misc::anim::CImageObject;

namespace {

// "scene": design rectangle 0..100; a path, two images of one id, an invisible image, a snapping
// image on the path, and a nested clip.
const char kScene[] =
    "<Clip id=\"scene\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
    "  <image id=\"hero\" i_id=\"puff\" p=\"20 15\" py=\"-10 -5 10 -5 10 5 -10 5\" vis=\"true\" uflags=\"1\"/>"
    "  <path id=\"route\" p=\"0 0\" py=\"0 0 100 0 100 100 0 100\" closed=\"false\">"
    "    <p p1=\"0 0.5\" p2=\"0 0.5\" a=\"0 0.5\"/><p p1=\"1 0.5\" p2=\"1 0.5\" a=\"1 0.5\"/>"
    "  </path>"
    "  <image id=\"hero\" i_id=\"blink\" vis=\"true\" uflags=\"2\"/>"
    "  <image id=\"ghost\" i_id=\"puff\"/>"
    "  <image id=\"rider\" i_id=\"puff\" path=\"route\" snap=\"true\" vis=\"true\" p=\"30 90\"/>"
    "  <clip id=\"inner\" clip_id=\"small\" vis=\"true\"/>"
    "</Clip>"
    "<Clip id=\"small\" x=\"0\" y=\"0\" w=\"40\" h=\"20\">"
    "  <image id=\"dot\" i_id=\"puff\" vis=\"true\"><kp t=\"0\" c=\"-1\"/><kp t=\"1000\" c=\"-1\"/></image>"
    "</Clip>"
    "<Clip id=\"edge\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
    "  <image id=\"half\" i_id=\"puff\" p=\"95 50\" py=\"-10 -5 10 -5 10 5 -10 5\" vis=\"true\"/>"
    "</Clip>";

class ClipLoadTest : public ClipTest
{
protected:
    // Every test loads clips by name, so the declarations are registered here, before any test
    // body calls Load.
    void SetUp() override
    {
        ClipTest::SetUp();
        MakeRenderer();
        DeclareClips(kScene);
    }

    // Builds "type:id" strings so one assertion checks both the order and the kinds of the
    // objects. Paths are not in GetObjects, so they never appear here.
    std::vector<std::string> Ids(const CClip& clip)
    {
        std::vector<std::string> ids;
        for (const CClipObject* object : clip.GetObjects())
            ids.push_back(std::string(object->GetType()) + ":" + object->GetId().c_str());
        return ids;
    }
};

} // namespace

// Paths are kept in GetPaths, apart from the objects. FindObject therefore misses "route", while
// FindPath returns the very element stored in that list.
TEST_F(ClipLoadTest, LoadBuildsObjectsInDeclarationOrderWithPathsApart)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("scene", true));
    EXPECT_STREQ(clip.GetResourceName().c_str(), "scene");
    EXPECT_EQ(Ids(clip), (std::vector<std::string>{"image:hero", "image:hero", "image:ghost", "image:rider", "clip:inner"}));
    ASSERT_EQ(clip.GetPaths().size(), 1u);
    EXPECT_EQ(clip.FindPath("route"), &clip.GetPaths()[0]);
    EXPECT_EQ(clip.FindObject("route"), nullptr);
    // The earlier of two objects with one id.
    ASSERT_NE(clip.FindObject("hero"), nullptr);
    // Only the first hero was declared with uflags 1, so this value shows which of the two
    // duplicates FindObject returned.
    EXPECT_EQ(clip.FindObject("hero")->GetUserFlags(), 1u);
    EXPECT_EQ(clip.FindObject("nobody"), nullptr);
    // Objects are playing; the snapping one sits on its path.
    const CClipObject* rider = clip.FindObject("rider");
    ASSERT_NE(rider, nullptr);
    // The snapping rider points at the path object the clip itself holds, compared here by
    // address.
    EXPECT_EQ(rider->GetPath(), clip.FindPath("route"));
    EXPECT_EQ(rider->GetAnimationState(), CClipObject::AnimationStatePlaying);
    // The nested clip plays its own clip.
    auto* inner = dynamic_cast<zq::misc::anim::CClipViewObject*>(clip.FindObject("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->GetClipId().c_str(), "small");
    EXPECT_NE(inner->GetClip().FindObject("dot"), nullptr);
    // Both sizes are the declared w and h of scene, because loading with true resets the view to
    // the declaration.
    EXPECT_EQ(clip.GetViewSize(), Vector<float>(100, 100));
    EXPECT_EQ(clip.GetSize(), Vector<float>(100, 100));
}

TEST_F(ClipLoadTest, HiddenObjectsAreLeftOutWhenOnlyVisibleOnesAreLoaded)
{
    // With this switch off, ghost, declared without vis, is not created. Rider, declared visible,
    // still is.
    zq::misc::anim::SetLoadAllClipObjects(false);
    CClip clip;
    ASSERT_TRUE(clip.Load("scene", true));
    EXPECT_EQ(clip.FindObject("ghost"), nullptr);
    EXPECT_NE(clip.FindObject("rider"), nullptr);
    // Paths are made whatever their visibility.
    EXPECT_NE(clip.FindPath("route"), nullptr);
}

// Load's second argument chooses whether the view is reset to the new clip's declaration. With
// false, position, size, angle, flips and colour stay, and only the view size follows the new
// clip: 40 x 20 from small.
TEST_F(ClipLoadTest, ReloadKeepsOrResetsTheView)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("scene", true));
    clip.SetPos(Vector<float>(7, 8));
    clip.SetSize(Vector<float>(300, 200));
    clip.SetAngle(1.0f);
    clip.SetFlipFlags(3);
    clip.SetColor(Color(1, 2, 3, 4));
    const CClipObject* first = clip.FindObject("hero");

    ASSERT_TRUE(clip.Load("small", false));
    EXPECT_EQ(clip.FindObject("hero"), nullptr);
    EXPECT_NE(clip.FindObject("dot"), nullptr);
    EXPECT_NE(clip.FindObject("dot"), first);
    EXPECT_EQ(clip.GetPos(), Vector<float>(7, 8));
    EXPECT_EQ(clip.GetSize(), Vector<float>(300, 200));
    EXPECT_EQ(clip.GetViewSize(), Vector<float>(40, 20));
    EXPECT_EQ(clip.GetFlipFlags(), 3u);

    // A clip that is not declared empties the clip and keeps the view.
    EXPECT_FALSE(clip.Load("missing", true));
    EXPECT_TRUE(clip.GetObjects().empty());
    EXPECT_TRUE(clip.GetPaths().empty());
    EXPECT_EQ(clip.GetPos(), Vector<float>(7, 8));

    // With true the view is reset: position 0, size from small's declared 40 x 20, no angle or
    // flips, and the default colour.
    ASSERT_TRUE(clip.Load("small", true));
    EXPECT_EQ(clip.GetPos(), Vector<float>(0, 0));
    EXPECT_EQ(clip.GetSize(), Vector<float>(40, 20));
    EXPECT_EQ(clip.GetAngle(), 0.0f);
    EXPECT_EQ(clip.GetFlipFlags(), 0u);
    EXPECT_EQ(clip.GetColor(), Color());
}

// Copy construction and assignment must each leave rider bound to the copy's own route. The source
// is destroyed before the copies are used, so a path pointer still aimed into it would not match
// FindPath on the copy.
TEST_F(ClipLoadTest, CopiesFollowTheirOwnPathsAfterTheSourceIsGone)
{
    auto source = std::make_unique<CClip>();
    ASSERT_TRUE(source->Load("scene", true));
    CClip copy(*source);
    CClip assigned;
    assigned = *source;
    source.reset();
    for (CClip* clip : {&copy, &assigned}) {
        CClipObject* rider = clip->FindObject("rider");
        ASSERT_NE(rider, nullptr);
        ASSERT_EQ(rider->GetPath(), clip->FindPath("route"));
        // Rider snaps to its path, so setting (40, 10) moves it onto the route, which runs along
        // design y = 50. It ends near (40, 50).
        rider->SetPos(Vector<float>(40, 10));
        EXPECT_NEAR(rider->GetPos().x, 40.0f, 0.5f);
        EXPECT_NEAR(rider->GetPos().y, 50.0f, 0.5f);
        auto* inner = dynamic_cast<zq::misc::anim::CClipViewObject*>(clip->FindObject("inner"));
        ASSERT_NE(inner, nullptr);
        EXPECT_NE(inner->GetClip().FindObject("dot"), nullptr);
    }
}

// Dot has key points at 0 and 1000, so every time used here falls inside its animation. The clip
// calls below are checked on dot: Pause holds 300 while the clock runs 100 more, SetTime and Stop
// set the time directly, and Play followed by Run(100) counts up again from 0.
TEST_F(ClipLoadTest, PlaybackReachesEveryObject)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("small", true));
    CClipObject* dot = clip.FindObject("dot");
    ASSERT_NE(dot, nullptr);
    Run(300);
    clip.Update();
    EXPECT_EQ(dot->GetTime(), 300);
    clip.Pause();
    EXPECT_EQ(dot->GetAnimationState(), CClipObject::AnimationStatePaused);
    Run(100);
    EXPECT_EQ(dot->GetTime(), 300);
    clip.SetTime(600);
    EXPECT_EQ(dot->GetTime(), 600);
    clip.Stop();
    EXPECT_EQ(dot->GetTime(), 0);
    clip.Play();
    Run(100);
    EXPECT_EQ(dot->GetTime(), 100);
    clip.DisableSounds(true);
    EXPECT_TRUE(clip.IsSoundsDisabled());
    EXPECT_TRUE(dot->IsSoundsDisabled());
}

namespace {

class ClipDrawTest : public ClipLoadTest
{
protected:
    // The first Vertices call drops whatever earlier draws left, so the extent covers this Draw
    // alone. A draw that emits nothing gives an extent whose right edge is 0.
    Extent DrawExtent(const CClip& clip)
    {
        Vertices();
        clip.Draw(m_Renderer.get());
        return ExtentOf(Vertices());
    }
};

} // namespace

TEST_F(ClipDrawTest, TheViewMapsTheDesignRectangleOntoPositionSizeAngleAndFlips)
{
    struct Case
    {
        const char* what;
        uint32_t flips;
        float angle;
        Vector<float> size;
        Extent expected;
    };
    const float pi = 3.14159265f;
    // Worked for "plain": hero sits at (20, 15) with a contour of plus or minus 10 by 5, so it
    // spans design 10..30 by 10..20, which maps to 460..480 by 360..370. Flip 1 mirrors x about
    // 500 to 520..540, flip 2 mirrors y about 400 to 430..440, and half a turn equals both flips.
    // A width of 200 doubles the x offsets, giving 420..460.
    const Case cases[] = {
        {"plain", 0, 0, {100, 100}, {460, 360, 480, 370}},
        {"mirrored about the vertical through the position", 1, 0, {100, 100}, {520, 360, 540, 370}},
        {"mirrored about the horizontal", 2, 0, {100, 100}, {460, 430, 480, 440}},
        {"both flips", 3, 0, {100, 100}, {520, 430, 540, 440}},
        {"half a turn", 0, pi, {100, 100}, {520, 430, 540, 440}},
        {"twice as wide", 0, 0, {200, 100}, {420, 360, 460, 370}},
    };
    CClip clip;
    ASSERT_TRUE(clip.Load("scene", true));
    // Only the first hero shows the still texture; the others are hidden.
    for (CClipObject* object : clip.GetObjects())
        object->SetVisible(object == clip.FindObject("hero"));
    clip.SetPos(Vector<float>(500, 400));
    for (const Case& c : cases) {
        clip.SetFlipFlags(c.flips);
        clip.SetAngle(c.angle);
        clip.SetSize(c.size);
        // Each case changes only flips, angle and size on the same clip, so each expected box
        // depends on that case's values alone.
        const Extent e = DrawExtent(clip);
        EXPECT_NEAR(e.left, c.expected.left, 0.6f) << c.what;
        EXPECT_NEAR(e.top, c.expected.top, 0.6f) << c.what;
        EXPECT_NEAR(e.right, c.expected.right, 0.6f) << c.what;
        EXPECT_NEAR(e.bottom, c.expected.bottom, 0.6f) << c.what;
    }
    // The renderer's state is left as it was.
    EXPECT_EQ(m_Renderer->GetColor(), Color());
    EXPECT_EQ(m_Renderer->GetBlendMode(), zq::graphics::BlendNormal);
}

TEST_F(ClipDrawTest, NothingShowsOutsideTheDesignRectangle)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("edge", true));
    clip.SetPos(Vector<float>(500, 400));
    const Extent e = DrawExtent(clip);
    // The image spans 85..105 of the design's 0..100.
    EXPECT_NEAR(e.left, 535.0f, 0.6f);
    EXPECT_NEAR(e.right, 550.0f, 0.6f);

    // A clip without a design area draws nothing.
    CClip empty;
    // A default-constructed clip has loaded nothing, so its extent stays at 0.
    EXPECT_EQ(DrawExtent(empty).right, 0.0f);
}

TEST_F(ClipDrawTest, ColourAndAdditiveBlendReachTheDraws)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("edge", true));
    clip.SetColor(Color(255, 255, 0, 0));
    // Both blend modes must carry the clip's colour into the vertices. The device blend mode read
    // after Draw is the clip's, not the default restored afterwards.
    for (bool additive : {true, false}) {
        clip.SetAdditiveBlend(additive);
        Vertices();
        clip.Draw(m_Renderer.get());
        // The batch still holds the draw, in the clip's blend mode.
        EXPECT_EQ(m_Renderer->GetDevice()->GetBlendMode(),
                  static_cast<uint32_t>(additive ? zq::graphics::BlendAdditive : zq::graphics::BlendNormal));
        const auto vertices = Vertices();
        ASSERT_FALSE(vertices.empty());
        EXPECT_EQ(vertices[0].diffuse, 0xFFFF0000u);
    }
}

TEST_F(ClipDrawTest, PathsAreNeverDrawnByTheClipButShowAsYellowLinesAlone)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("scene", true));
    for (CClipObject* object : clip.GetObjects())
        object->SetVisible(false);
    // With every object hidden the clip emits nothing. Route is held apart from the objects and is
    // drawn below only through its own Draw.
    EXPECT_EQ(DrawExtent(clip).right, 0.0f);

    // Moved by (100, 100), the route runs straight from (100, 150) to (200, 150): 16 lines, then a
    // 4 x 4 square round each anchor.
    zq::misc::anim::CPathObject* route = clip.FindPath("route");
    ASSERT_NE(route, nullptr);
    route->DoSetPos(Vector<float>(100, 100));
    // Declared without "vis", it draws nothing until shown.
    Vertices();
    route->Draw(m_Renderer.get());
    EXPECT_TRUE(Vertices().empty());
    route->SetVisible(true);
    route->Draw(m_Renderer.get());
    const auto vertices = Vertices();
    // Sixteen line segments of 2 vertices give 32. Two anchors times 4 edges times 2 vertices give
    // 16 more, for 48 in all.
    ASSERT_EQ(vertices.size(), 16u * 2u + 2u * 4u * 2u);
    for (const auto& v : vertices)
        EXPECT_EQ(v.diffuse, 0xFFFFFF00u);
    // Lines reach the device half a pixel up and left.
    const float h = 0.5f;
    EXPECT_NEAR(vertices[0].x, 100.0f - h, 0.01f);
    EXPECT_NEAR(vertices[0].y, 150.0f - h, 0.01f);
    EXPECT_NEAR(vertices[31].x, 200.0f - h, 0.01f);
    // From index 32 on come the anchor squares. Each is 4 wide round x = 100 or 200 at y = 150, so
    // together they span 98..202 by 148..152 before the half-pixel shift.
    const Extent squares = ExtentOf(std::vector<PretransformedVertex>(vertices.begin() + 32, vertices.end()));
    EXPECT_NEAR(squares.left, 98.0f - h, 0.01f);
    EXPECT_NEAR(squares.right, 202.0f - h, 0.01f);
    EXPECT_NEAR(squares.top, 148.0f - h, 0.01f);
    EXPECT_NEAR(squares.bottom, 152.0f - h, 0.01f);
}
