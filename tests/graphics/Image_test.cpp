/*
 * Tests CImage against the recording graphics device. ImageTest gives each test a renderer whose
 * 1024 x 768 design units equal window pixels, a time manager driven by a FakeClock through Frame,
 * and two textures that share one 64 x 32 surface. Draws are read back from the call log: Vertices
 * flushes the renderer, collects the vertices of the logged draws and clears the log, and Drawn
 * reduces them to one extent in design units and texture space. RootTimers counts the timers under
 * the time manager's root, so a test can see when an image creates, clones or drops its animation
 * timer.
 */
#include "GraphicsTestSupport.h"
#include "graphics/TextureFixtures.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/platform/sys/Clock.h"
#include "support/ScopedPack.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;
using zq::core::CTimeManager;
using zq::misc::FloatMatrix;
using zq::misc::MatrixIdentity;
using zq::misc::MatrixScale;
using zq::misc::MatrixTranslation;
using zq::misc::Rect;
using zq::misc::Vector;
using Name = zq::String<char, 88>;

namespace {

// What one draw left on the device: its vertices' extent in design units and in texture space.
struct Drawing
{
    // The number of vertices seen and, from them, the bounds after the half-pixel shift is undone.
    size_t vertices = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    UVRect uv;
    uint32_t color = 0;
};

// Compares all nine elements of the 3 x 3 matrix exactly, with no tolerance.
bool SameMatrix(const FloatMatrix& a, const FloatMatrix& b)
{
    for (unsigned i = 0; i < 9; ++i) {
        if (a.Elem(i / 3, i % 3) != b.Elem(i / 3, i % 3))
            return false;
    }
    return true;
}

// A renderer on the recording device whose design units are window pixels, a fresh time tree on a
// fake clock, and two textures on one 64 x 32 surface: a still one whose frame is an odd part of
// the surface, and a two-frame loop of 100 ms per frame.
class ImageTest : public zqtest::RecordingDeviceTest
{
protected:
    // The base SetUp creates the device before the renderer is built on it.
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        // The first update lands on the manager's initial 20 ms offset: application time 0.
        CTimeManager::DestroyInstance();
        CTimeManager::Instance();
        Frame(20.0);
        ASSERT_EQ(CTimeManager::Instance().GetTime(), 0);

        m_Renderer = std::make_unique<CRenderer>();
        // Source resolution equals the window size, so one design unit is one window pixel.
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        // Both textures share this surface, so the copy test can read its use count.
        m_Surface = CTextureManager::Instance().CreateSurface(64, 32);
        ASSERT_NE(m_Surface, nullptr);

        // The frame is 32 x 16 while its UV rectangle covers 28.8 x 12.8 pixels, so the frame size
        // and the source pixels can differ in tests.
        TextureInfo* still = TextureInfo::Allocate(1);
        still->frameCount = 1;
        still->frameWidth = 32;
        still->frameHeight = 16;
        still->Rects()[0] = kStillUV;
        m_Still = std::make_unique<CTexture>(m_Surface, still);

        TextureInfo* loop = TextureInfo::Allocate(2);
        loop->animType = TextureInfo::AnimLoop;
        loop->frameCount = 2;
        loop->mapLength = 2;
        loop->frameWidth = 32;
        loop->frameHeight = 32;
        // Every one of the kMaxFrames slots is filled: the two real frames get 100 ms and map to
        // themselves, and the rest get -1.
        for (uint32_t i = 0; i < TextureInfo::kMaxFrames; ++i) {
            loop->delays[i] = i < 2 ? 100 : -1;
            loop->frameMap[i] = static_cast<int8_t>(i < 2 ? i : -1);
        }
        loop->Rects()[0] = kFrame0;
        loop->Rects()[1] = kFrame1;
        // Run after the delays are set; the animation test treats 200 ms as the loop's total.
        loop->UpdateTotalTime();
        m_Loop = std::make_unique<CTexture>(m_Surface, loop);
        // Surface and texture creation are cleared from the log, so tests see only their own
        // calls.
        Calls().Clear();
    }

    // Images' textures and the renderer go before the base TearDown releases the device and the
    // texture manager; the time manager goes last.
    void TearDown() override
    {
        m_Loop.reset();
        m_Still.reset();
        m_Renderer.reset();
        zqtest::RecordingDeviceTest::TearDown();
        CTimeManager::DestroyInstance();
    }

    // Frame(50) moves application time by 50 ms, unless the time manager is paused.
    void Frame(double ms)
    {
        m_Clock.Advance(ms);
        CTimeManager::Instance().Update();
    }

    static size_t RootTimers() { return CTimeManager::Instance().GetRoot()->GetTimers().size(); }

    // The vertices that reached the device since the last call, in order.
    std::vector<PretransformedVertex> Vertices()
    {
        // Flush first, because the renderer may hold batched vertices that have not yet reached
        // the device.
        m_Renderer->Flush();
        std::vector<PretransformedVertex> out;
        for (const CCallLog::Draw& draw : Calls().Draws())
            out.insert(out.end(), draw.vertices.begin(), draw.vertices.end());
        Calls().Clear();
        return out;
    }

    // The same, as one extent.
    Drawing Drawn()
    {
        Drawing d;
        for (const PretransformedVertex& v : Vertices()) {
            // Window pixels are design units shifted by half a pixel.
            const float x = v.x + 0.5f, y = v.y + 0.5f;
            // The first vertex seeds the bounds, UV and colour; the colour is taken from that
            // vertex only.
            if (d.vertices++ == 0) {
                d.left = d.right = x;
                d.top = d.bottom = y;
                d.uv = UVRect(v.u, v.v, v.u, v.v);
                d.color = v.diffuse;
            }
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
            d.uv = UVRect(std::min(d.uv.u1, v.u), std::min(d.uv.v1, v.v), std::max(d.uv.u2, v.u),
                          std::max(d.uv.v2, v.v));
        }
        return d;
    }

    // Positions must match within 1e-3 and UVs within 1e-6.
    static void ExpectDrawing(const Drawing& got, const Rect<float>& dest, const UVRect& uv,
                              const std::string& what)
    {
        EXPECT_NEAR(got.left, dest.x, 1e-3) << what;
        EXPECT_NEAR(got.top, dest.y, 1e-3) << what;
        EXPECT_NEAR(got.right, dest.x + dest.width, 1e-3) << what;
        EXPECT_NEAR(got.bottom, dest.y + dest.height, 1e-3) << what;
        EXPECT_NEAR(got.uv.u1, uv.u1, 1e-6) << what;
        EXPECT_NEAR(got.uv.v1, uv.v1, 1e-6) << what;
        EXPECT_NEAR(got.uv.u2, uv.u2, 1e-6) << what;
        EXPECT_NEAR(got.uv.v2, uv.v2, 1e-6) << what;
    }

    // Its pixels (28.8, 6.4, 28.8, 19.2) tell truncation from rounding.
    static inline const UVRect kStillUV{0.45f, 0.2f, 0.9f, 0.8f};
    static inline const UVRect kFrame0{0.0f, 0.0f, 0.5f, 1.0f};
    static inline const UVRect kFrame1{0.5f, 0.0f, 1.0f, 1.0f};

    // The fake clock starts at 1000 ms; application time counts from the first Update in SetUp.
    zq::platform::FakeClock m_Clock{1000.0};
    std::unique_ptr<CRenderer> m_Renderer;
    CSurface* m_Surface = nullptr;
    std::unique_ptr<CTexture> m_Still;
    std::unique_ptr<CTexture> m_Loop;
};

} // namespace

TEST_F(ImageTest, InitRestoresTheFieldsOfAnImageWithATexture)
{
    // Without a texture every getter gives its empty or default value.
    const CImage none(nullptr);
    EXPECT_EQ(none.GetTexture(), nullptr);
    EXPECT_EQ(none.GetRect(), Rect<float>());
    EXPECT_EQ(none.GetTextureSize(), Vector<int>(0, 0));
    EXPECT_EQ(none.GetFrameCount(), 0u);
    EXPECT_FALSE(none.IsAnimated());
    EXPECT_EQ(Rect<int>(none.GetSourceRect()), Rect<int>());
    EXPECT_TRUE(SameMatrix(none.GetTransformationMatrix(), MatrixIdentity()));
    EXPECT_EQ(none.GetScale(), 1.0f);
    EXPECT_EQ(none.GetColor(), Color(0xFFFFFFFFu));
    EXPECT_EQ(none.GetFlags(), 0u);

    CImage image(m_Still.get());
    ASSERT_NE(image.GetTexture(), nullptr);
    EXPECT_EQ(image.GetTexture()->GetSurface(), m_Surface);
    EXPECT_EQ(image.GetTextureSize(), Vector<int>(32, 16));
    EXPECT_EQ(image.GetFrameCount(), 1u);
    EXPECT_FALSE(image.IsAnimated());
    // A still texture creates no timer.
    EXPECT_EQ(RootTimers(), 0u);
    image.SetRect(Rect<float>(5, 6, 7, 8));
    image.SetScale(3.0f);
    image.SetColor(Color(0x80102030u));
    image.SetFlags(CImage::FlagBoxImage | CImage::FlagIntDest);
    image.SetTransformationMatrix(MatrixTranslation(4, 5));
    // Init resets rectangle, scale, colour, flags and matrix to the defaults, using the frame size
    // for the rectangle, and keeps the texture.
    image.Init();
    EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 32, 16));
    EXPECT_EQ(image.GetScale(), 1.0f);
    EXPECT_EQ(image.GetColor(), Color(0xFFFFFFFFu));
    EXPECT_EQ(image.GetFlags(), 0u);
    EXPECT_TRUE(SameMatrix(image.GetTransformationMatrix(), MatrixIdentity()));
}

TEST_F(ImageTest, AnImageHasATimerWhileItsTextureIsAnimated)
{
    {
        // An animated texture gives the image one root timer, which is removed when the image
        // leaves this scope.
        CImage image(m_Loop.get());
        EXPECT_TRUE(image.IsAnimated());
        EXPECT_EQ(image.GetFrameCount(), 2u);
        EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 32, 32));
        EXPECT_EQ(RootTimers(), 1u);
        Frame(50.0);
        image.SetAnimationK(2.0f);
        Frame(10.0);
        // 50 ms at speed 1 and then 10 ms at speed 2: 50 + 2 * 10 = 70.
        EXPECT_EQ(image.GetTime(), 70);
        EXPECT_EQ(image.GetAnimationK(), 2.0f);

        // Init restarts the same timer.
        image.Init();
        EXPECT_EQ(RootTimers(), 1u);
        EXPECT_EQ(image.GetTime(), 0);
        EXPECT_EQ(image.GetAnimationK(), 1.0f);

        // Without a reset an existing timer stays, even for a still texture, and nothing else changes.
        image.SetRect(Rect<float>(1, 2, 3, 4));
        image.SetTexture(m_Still.get(), false);
        EXPECT_EQ(RootTimers(), 1u);
        EXPECT_EQ(image.GetRect(), Rect<float>(1, 2, 3, 4));

        // A reset to a still texture drops it; every timer operation then does nothing.
        image.SetTexture(m_Still.get(), true);
        EXPECT_EQ(RootTimers(), 0u);
        EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 32, 16));
        // None of these calls changes anything, because the image holds no timer.
        image.SetTime(40);
        image.SetFrame(1);
        image.SetAnimationK(3.0f);
        image.PauseAnimation(true);
        EXPECT_EQ(image.GetTime(), 0);
        EXPECT_EQ(image.GetAnimationK(), 1.0f);

        // An animated texture given without a reset gets a timer, and the rest is kept.
        image.SetTexture(m_Loop.get(), false);
        EXPECT_EQ(RootTimers(), 1u);
        // The rectangle is still the one the earlier reset to the still texture set.
        EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 32, 16));
        image.SetTexture(nullptr, true);
        EXPECT_EQ(RootTimers(), 0u);
        image.SetTexture(m_Loop.get(), true);
        EXPECT_EQ(RootTimers(), 1u);
    }
    EXPECT_EQ(RootTimers(), 0u);
}

TEST_F(ImageTest, ZeroSizesOfTheRectangleTakeTheFrameSize)
{
    struct Case
    {
        CTexture* texture;
        Rect<float> set;
        Rect<float> want;
    };
    // A zero width or height becomes the frame's size (32 wide for both textures, 16 high for the
    // still one); negative or fractional sizes are kept, and without a texture zero stays zero.
    const Case cases[] = {
        {m_Loop.get(), {5, 6, 0, 50}, {5, 6, 32, 50}},  {m_Still.get(), {5, 6, 0, 50}, {5, 6, 32, 50}},
        {m_Still.get(), {0, 0, 10, 0}, {0, 0, 10, 16}}, {m_Still.get(), {1, 2, -3, 0.5f}, {1, 2, -3, 0.5f}},
        {nullptr, {5, 6, 0, 0}, {5, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        CImage image(c.texture);
        image.SetRect(c.set);
        EXPECT_EQ(image.GetRect(), c.want) << c.set.width << " x " << c.set.height;
    }
}

TEST_F(ImageTest, SourceRectanglesAreSixteenBitOrTheFirstFramesPixels)
{
    // Without one, the first frame in whole pixels of the 64 x 32 surface, truncated.
    const Rect<int> stillFrame(28, 6, 28, 19);
    CImage image(m_Still.get());
    EXPECT_EQ(Rect<int>(image.GetSourceRect()), stillFrame);

    struct Step
    {
        Rect<int> set;
        Rect<int> want;
    };
    // Values wrap to 16 bits: 70000 - 65536 = 4464, -70000 gives -4464, and 40000 - 65536 =
    // -25536. A width or height of -1 clears the stored source and falls back to the frame's
    // pixels; clearing twice in a row is harmless.
    const Step steps[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}}, {{70000, -70000, 40000, 5}, {4464, -4464, -25536, 5}},
        {{0, 0, -1, 8}, stillFrame},  {{1, 1, 1, 1}, {1, 1, 1, 1}},
        {{9, 9, 9, -1}, stillFrame},  {{9, 9, 9, -1}, stillFrame},
    };
    for (const Step& s : steps) {
        image.SetSourceRect(s.set);
        EXPECT_EQ(Rect<int>(image.GetSourceRect()), s.want)
            << s.set.x << ", " << s.set.y << ", " << s.set.width << ", " << s.set.height;
    }

    // An animated texture's frames choose the source: setting one changes nothing.
    CImage animated(m_Loop.get());
    animated.SetSourceRect(Rect<int>(1, 2, 3, 4));
    // The reported source is the first frame in pixels: kFrame0 on the 64 x 32 surface is 0, 0,
    // 32, 32.
    EXPECT_EQ(Rect<int>(animated.GetSourceRect()), Rect<int>(0, 0, 32, 32));
    animated.Draw(*m_Renderer);
    ExpectDrawing(Drawn(), Rect<float>(0, 0, 32, 32), kFrame0, "animated");

    // With no texture the source rectangle is empty.
    EXPECT_EQ(Rect<int>(CImage(nullptr).GetSourceRect()), Rect<int>());
}

TEST_F(ImageTest, CopiesOwnTheirSourceRectangleAndTimer)
{
    CImage still(m_Still.get());
    still.SetSourceRect(Rect<int>(1, 2, 3, 4));
    still.SetRect(Rect<float>(5, 6, 7, 8));
    still.SetScale(2.0f);
    still.SetColor(Color(0x80102030u));
    still.SetFlags(CImage::FlagIntDest);
    still.SetTransformationMatrix(MatrixTranslation(9, 10));

    CImage copy(still);
    EXPECT_EQ(copy.GetTexture(), still.GetTexture());
    EXPECT_EQ(Rect<int>(copy.GetSourceRect()), Rect<int>(1, 2, 3, 4));
    EXPECT_EQ(copy.GetRect(), Rect<float>(5, 6, 7, 8));
    EXPECT_EQ(copy.GetScale(), 2.0f);
    EXPECT_EQ(copy.GetColor(), Color(0x80102030u));
    EXPECT_EQ(copy.GetFlags(), CImage::FlagIntDest);
    EXPECT_TRUE(SameMatrix(copy.GetTransformationMatrix(), MatrixTranslation(9, 10)));
    // Changing the copy's source leaves the original's untouched.
    copy.SetSourceRect(Rect<int>(5, 6, 7, 8));
    EXPECT_EQ(Rect<int>(still.GetSourceRect()), Rect<int>(1, 2, 3, 4));

    // Assignment allocates, overwrites or frees the source rectangle to match.
    CImage assigned(m_Still.get());
    assigned = still;
    EXPECT_EQ(Rect<int>(assigned.GetSourceRect()), Rect<int>(1, 2, 3, 4));
    assigned = copy;
    EXPECT_EQ(Rect<int>(assigned.GetSourceRect()), Rect<int>(5, 6, 7, 8));
    // Clearing assigned's source must not affect copy, from which it was just assigned.
    assigned.SetSourceRect(Rect<int>(0, 0, -1, -1));
    EXPECT_EQ(Rect<int>(copy.GetSourceRect()), Rect<int>(5, 6, 7, 8));
    // Assigning from an image with no stored source clears still's own, which falls back to the
    // frame's pixels.
    still = assigned;
    EXPECT_EQ(Rect<int>(still.GetSourceRect()), Rect<int>(28, 6, 28, 19));
    CImage& alias = copy;
    // Self-assignment keeps the source rectangle.
    copy = alias;
    EXPECT_EQ(Rect<int>(copy.GetSourceRect()), Rect<int>(5, 6, 7, 8));

    // The timer is cloned with its state and runs on its own from then on.
    CImage animated(m_Loop.get());
    // Advances animated's time to 50 ms before the clone is made.
    Frame(50.0);
    {
        CImage clone(animated);
        EXPECT_EQ(RootTimers(), 2u);
        EXPECT_EQ(clone.GetTime(), 50);
        Frame(20.0);
        EXPECT_EQ(clone.GetTime(), 70);
        // The clone restarts at 0 at double speed, while the original pauses; after 10 ms the
        // original stays at 70 with speed 1, and the clone reaches 0 + 2 * 10 = 20.
        clone.SetTime(0);
        clone.SetAnimationK(2.0f);
        animated.PauseAnimation(true);
        Frame(10.0);
        EXPECT_EQ(animated.GetTime(), 70);
        EXPECT_EQ(animated.GetAnimationK(), 1.0f);
        EXPECT_EQ(clone.GetTime(), 20);

        CImage target(m_Still.get());
        // Assigning from an animated image clones its timer, adding a third one with the same
        // time.
        target = animated;
        EXPECT_EQ(RootTimers(), 3u);
        EXPECT_EQ(target.GetTime(), 70);
        target = still; // a still image has no timer to clone
        EXPECT_EQ(RootTimers(), 2u);
        EXPECT_EQ(target.GetTime(), 0);
    }
    // The clone and target have been destroyed, leaving only animated's timer.
    EXPECT_EQ(RootTimers(), 1u);
    EXPECT_EQ(animated.GetTime(), 70);
}

// A texture someone else owns (a script's, a video's) can be freed while images of it are drawn in
// widgets: the image keeps a copy of its own, one more use of the surface, which its copies share.
TEST_F(ImageTest, AnImageKeepsATextureItIsGivenAfterItsOwnerFreesIt)
{
    const uint32_t uses = m_Surface->GetUseCount();
    // given is a separate CTexture owned by the test; it takes one use of the surface itself.
    auto given = std::make_unique<CTexture>(*m_Still);
    CImage image(given.get());
    CImage copy(image);
    CImage assigned;
    assigned = image;
    EXPECT_NE(image.GetTexture(), given.get());
    EXPECT_EQ(copy.GetTexture(), image.GetTexture());
    EXPECT_EQ(assigned.GetTexture(), image.GetTexture());
    // Two more uses: one for given and one for the single copy that the three images share.
    EXPECT_EQ(m_Surface->GetUseCount(), uses + 2);

    // The owner frees its texture; every image still draws from its own copy.
    given.reset();
    for (const CImage* i : {&image, &copy, &assigned}) {
        EXPECT_EQ(i->GetTextureSize(), Vector<int>(32, 16));
        i->Draw(*m_Renderer);
        ExpectDrawing(Drawn(), Rect<float>(0, 0, 32, 16), kStillUV, "kept");
    }

    // Given its own copy back, or another image's, an image shares it rather than copy it again.
    CImage other;
    other.SetTexture(image.GetTexture(), false);
    image.SetTexture(image.GetTexture(), true);
    EXPECT_EQ(other.GetTexture(), copy.GetTexture());
    EXPECT_EQ(image.GetTexture(), copy.GetTexture());
    // given is gone, so only the images' shared copy adds a use.
    EXPECT_EQ(m_Surface->GetUseCount(), uses + 1);

    // The copy goes with the last image that holds it.
    for (CImage* i : {&image, &copy, &assigned, &other})
        i->SetTexture(nullptr, false);
    EXPECT_EQ(m_Surface->GetUseCount(), uses);
}

TEST_F(ImageTest, DrawFormsPlaceTheFrameUnderTheirMatrix)
{
    // The image's own matrix acts first, then whatever the renderer held before.
    const FloatMatrix outer = MatrixTranslation(100, 0);
    // The renderer's outer matrix translates by 100 in x; each draw should apply the image's
    // scale(2, 1) first.
    m_Renderer->ApplyMatrix(outer);
    const Color color(0x80402010u);
    using Draw = std::function<void(CImage&, CRenderer&)>;
    struct Case
    {
        const char* what;
        Draw draw;
        Rect<float> want;
        UVRect uv;
    };
    // With rectangle (10, 20, 40, 30): under scale 2 and +100, x becomes 120 and width 80; at
    // point (5, 6) the 32 x 16 frame gives 110 and 64; a given matrix replaces scale(2, 1), so (0,
    // 50) yields 110, 70. Scale 1.5 widens 5 x 3 to 7.5 x 4.5 from the corner; FlagIntDest
    // truncates 1.9, -3.7, 7.5, 4.5 to 1, -3, 7, 4. A 16, 8, 32, 16 source on 64 x 32 is UV 0.25
    // to 0.75.
    const Case cases[] = {
        {"own rectangle, own matrix",
         [](CImage& i, CRenderer& r) { i.Draw(r); },
         {120, 20, 80, 30},
         kStillUV},
        {"at a point, frame size",
         [](CImage& i, CRenderer& r) { i.Draw(r, 5, 6); },
         {110, 6, 64, 16},
         kStillUV},
        {"into a rectangle",
         [](CImage& i, CRenderer& r) { i.Draw(r, Rect<float>(1, 2, 3, 4)); },
         {102, 2, 6, 4},
         kStillUV},
        {"given matrix instead of the own one",
         [](CImage& i, CRenderer& r) { i.DrawTransformed(r, MatrixTranslation(0, 50)); },
         {110, 70, 40, 30},
         kStillUV},
        {"rectangle and matrix given",
         [](CImage& i, CRenderer& r) { i.DrawTransformed(r, Rect<float>(1, 2, 3, 4), MatrixIdentity()); },
         {101, 2, 3, 4},
         kStillUV},
        {"scale widens from the corner",
         [](CImage& i, CRenderer& r) {
             i.SetScale(1.5f);
             i.DrawTransformed(r, Rect<float>(1.25f, 2, 5, 3), MatrixIdentity());
         },
         {101.25f, 2, 7.5f, 4.5f},
         kStillUV},
        {"whole units: truncated after scaling, toward zero",
         [](CImage& i, CRenderer& r) {
             i.SetScale(1.5f);
             i.SetFlags(CImage::FlagIntDest);
             i.DrawTransformed(r, Rect<float>(1.9f, -3.7f, 5, 3), MatrixIdentity());
         },
         {101, -3, 7, 4},
         kStillUV},
        {"pixel source",
         [](CImage& i, CRenderer& r) {
             i.SetSourceRect(Rect<int>(16, 8, 32, 16));
             i.DrawTransformed(r, Rect<float>(0, 0, 10, 10), MatrixIdentity());
         },
         {100, 0, 10, 10},
         {0.25f, 0.25f, 0.75f, 0.75f}},
    };
    for (const Case& c : cases) {
        CImage image(m_Still.get());
        image.SetRect(Rect<float>(10, 20, 40, 30));
        image.SetTransformationMatrix(MatrixScale(2, 1));
        image.SetColor(color);
        c.draw(image, *m_Renderer);
        const Drawing d = Drawn();
        // One image is one quad of six vertices, all carrying the image's colour as ARGB.
        EXPECT_EQ(d.vertices, 6u) << c.what;
        EXPECT_EQ(d.color, color.ToARGB()) << c.what;
        ExpectDrawing(d, c.want, c.uv, c.what);
        // Every draw form restores the renderer's matrix to what it held before.
        EXPECT_TRUE(SameMatrix(m_Renderer->GetMatrix(), outer)) << c.what;
    }
}

TEST_F(ImageTest, NothingIsDrawnWithoutATextureOrAnArea)
{
    const FloatMatrix outer = MatrixScale(3, 3);
    m_Renderer->ApplyMatrix(outer);
    struct Case
    {
        const char* what;
        CTexture* texture;
        float scale;
        Rect<float> rect;
    };
    // 1e-30 * 1e-30 is below the smallest float, so the scaled width becomes zero; like the other
    // cases, nothing is drawn.
    const Case cases[] = {
        {"no texture", nullptr, 1.0f, {0, 0, 10, 10}},
        {"scale 0", m_Still.get(), 0.0f, {0, 0, 10, 10}},
        {"no width", m_Still.get(), 1.0f, {0, 0, 0, 10}},
        {"no height", m_Still.get(), 1.0f, {0, 0, 10, 0}},
        {"scaled below the smallest float", m_Still.get(), 1e-30f, {0, 0, 1e-30f, 10}},
    };
    for (const Case& c : cases) {
        CImage image(c.texture);
        image.SetScale(c.scale);
        image.Draw(*m_Renderer, c.rect);
        EXPECT_EQ(Drawn().vertices, 0u) << c.what;
        EXPECT_TRUE(SameMatrix(m_Renderer->GetMatrix(), outer)) << c.what;
    }
}

TEST_F(ImageTest, BoxImagesDrawNineSlicesFromTheSourceOrTheFrame)
{
    // Each form must leave exactly what the renderer's own operation leaves.
    const Rect<float> dest(0, 0, 100, 60);
    const Rect<short> source(16, 8, 16, 8);
    const Color color(0xFF806040u);
    const CTexture* t = m_Still.get();
    struct Case
    {
        const char* what;
        uint32_t flags;
        bool source;
        std::function<void(CRenderer&)> reference;
    };
    const Case cases[] = {
        {"box from the frame", CImage::FlagBoxImage, false,
         [&](CRenderer& r) { r.RenderTextureBox(t, dest, kStillUV, color); }},
        {"box from a pixel source", CImage::FlagBoxImage, true,
         [&](CRenderer& r) { r.RenderTextureBox(t, dest, source, color); }},
        {"plain from the frame", 0, false, [&](CRenderer& r) { r.RenderTexture(t, dest, kStillUV, color); }},
        {"plain from a pixel source", 0, true,
         [&](CRenderer& r) { r.RenderTexture(t, dest, source, color); }},
    };
    for (const Case& c : cases) {
        CImage image(m_Still.get());
        image.SetFlags(c.flags);
        image.SetColor(color);
        if (c.source)
            image.SetSourceRect(Rect<int>(source));
        image.Draw(*m_Renderer, dest);
        // Vertices clears the log between the two reads, so got holds only the image's draw and
        // want only the reference's.
        const std::vector<PretransformedVertex> got = Vertices();
        c.reference(*m_Renderer);
        const std::vector<PretransformedVertex> want = Vertices();
        // A box this much larger than its source is tiled, not stretched once.
        if (c.flags & CImage::FlagBoxImage)
            EXPECT_GT(want.size(), 9u * 6u) << c.what;
        else
            EXPECT_EQ(want.size(), 6u) << c.what;
        // Vertex-for-vertex equality, so the image must call the same renderer operation with the
        // same arguments.
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x) << c.what << " vertex " << i;
            EXPECT_EQ(got[i].y, want[i].y) << c.what << " vertex " << i;
            EXPECT_EQ(got[i].u, want[i].u) << c.what << " vertex " << i;
            EXPECT_EQ(got[i].v, want[i].v) << c.what << " vertex " << i;
            EXPECT_EQ(got[i].diffuse, want[i].diffuse) << c.what << " vertex " << i;
        }
    }
}

TEST_F(ImageTest, AnimationFollowsApplicationTimePausesAndSpeed)
{
    CImage image(m_Loop.get());
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int time;
        const UVRect& frame;
    };
    // One image, with the steps applied in order. Pauses are counted, so two pauses need two
    // resumes. At speed 2, 50 ms adds 100: 250 becomes 350, and 350 - 200 = 150 falls in frame 1.
    // A paused application stops time; 25 ms at speed 2 then gives 400. SetFrame(1) sets time to
    // frame 1's start, 100, and 99 lies in frame 0.
    const Step steps[] = {
        {"start", [] {}, 0, kFrame0},
        {"100 ms", [&] { Frame(100); }, 100, kFrame1},
        {"the loop's total time: the lookup gives -1, frame 0 is drawn", [&] { Frame(100); }, 200, kFrame0},
        {"paused twice",
         [&] {
             image.PauseAnimation(true);
             image.PauseAnimation(true);
             Frame(50);
         },
         200, kFrame0},
        {"one resume is not enough",
         [&] {
             image.PauseAnimation(false);
             Frame(50);
         },
         200, kFrame0},
        {"resumed",
         [&] {
             image.PauseAnimation(false);
             Frame(50);
         },
         250, kFrame0},
        {"twice as fast",
         [&] {
             image.SetAnimationK(2.0f);
             Frame(50);
         },
         350, kFrame1},
        {"application paused",
         [&] {
             CTimeManager::Instance().Pause(true);
             Frame(50);
         },
         350, kFrame1},
        {"application running",
         [&] {
             CTimeManager::Instance().Pause(false);
             Frame(25);
         },
         400, kFrame0},
        {"frame chosen", [&] { image.SetFrame(1); }, 100, kFrame1},
        {"time set", [&] { image.SetTime(99); }, 99, kFrame0},
    };
    // Each step acts, checks the image's time, then draws and checks which frame's UVs were used.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(image.GetTime(), s.time) << s.what;
        image.Draw(*m_Renderer);
        ExpectDrawing(Drawn(), Rect<float>(0, 0, 32, 32), s.frame, s.what);
    }
}

TEST_F(ImageTest, TexturesByNameComeFromTheTextureManager)
{
    // A pack holding one 64 x 32 PNG; the XML declares it as a surface, plus a two-column looping
    // texture and a whole-picture one.
    zqtest::ScopedPack pack({{"p/walk.png", zqtest::PNGFile(64, 32, zqtest::PatternPixels(64, 32))}});
    const std::string xml = zqtest::ResourcesXml(
        "<surface path=\"p/walk.png\"/>",
        "<group><image id=\"walk\" path=\"p/walk.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\" "
        "frame_delay=\"100\"/><image id=\"still\" path=\"p/walk.png\"/></group>");
    CTexturesLoader loader;
    ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
    CTextureManager& manager = CTextureManager::Instance();
    manager.BuildFromDump(loader);
    ASSERT_NE(manager.GetItem("walk"), nullptr);

    // By name, the image points at the manager's texture without a copy, unlike a texture given by
    // someone else.
    CImage image(Name("walk"));
    EXPECT_EQ(image.GetTexture(), manager.GetItem("walk"));
    // A declared texture is pointed at however it is given: the manager keeps it for the run.
    EXPECT_EQ(CImage(manager.GetItem("still")).GetTexture(), manager.GetItem("still"));
    EXPECT_TRUE(image.IsAnimated());
    EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 32, 32));
    EXPECT_EQ(RootTimers(), 1u);

    image.SetTexture(Name("still"), true);
    EXPECT_EQ(image.GetTexture(), manager.GetItem("still"));
    // The still texture's frame is the whole 64 x 32 picture; the reset drops the loop's timer.
    EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 64, 32));
    EXPECT_EQ(RootTimers(), 0u);

    // An unknown name leaves no texture, with or without a reset.
    image.SetTexture(Name("missing"), false);
    EXPECT_EQ(image.GetTexture(), nullptr);
    EXPECT_EQ(CImage(Name("missing")).GetTexture(), nullptr);
    loader.Release();
}
