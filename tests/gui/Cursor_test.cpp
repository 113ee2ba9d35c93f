/*
 * Tests the process-wide cursor singleton against the fake platform. In system mode, each cursor
 * kind maps to a platform cursor kind and mouse moves reset the kind. In custom mode, the cursor
 * shows a texture only while the application is active, and draws it centred on the mouse held
 * within the 1024 x 768 screen. Because the cursor outlives each test, the destructor returns it
 * to system mode and drops its pictures before the texture they use is freed.
 */
#include "core/AppFixture.h"

#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/Cursor.h"
#include "engine/platform/gfx/CallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace apptest;
using zq::gui::CCursor;

namespace {

class CursorTest : public AppTest {
protected:
    CursorTest() : m_Cursor(CCursor::Instance()) {}

    ~CursorTest() override
    {
        // The cursor outlives the test: leave it in system mode, without pictures of our textures.
        m_Cursor.EnableCustomCursors(false);
        // The cursor must let go of pictures of m_Texture before the texture is reset. The texture
        // manager, which made the texture's surface, is destroyed after that.
        m_Cursor.ReleaseCursors();
        m_Cursor.SetCustomCursor(nullptr);
        m_Cursor.HideCursor(false);
        m_Cursor.SetCursor(CCursor::CursorNone);
        m_Texture.reset();
        zq::core::CTextureManager::DestroyInstance();
    }

    TestApplication& Open()
    {
        // The screen is 1024 x 768 and the app is activated, because custom mode draws nothing
        // while the app is inactive.
        TestApplication& app = MakeApp();
        app.GetRenderer()->SetSourceResolution(1024, 768);
        EXPECT_TRUE(app.ChangeScreenMode(false, true, 1024, 768));
        m_Platform.Send(zq::platform::WM_ACTIVATEAPP, 1);
        EXPECT_TRUE(app.IsActive());
        return app;
    }

    // A 32 x 32 texture over a surface of its own.
    const zq::graphics::CTexture* MakeTexture()
    {
        // The info holds one frame whose UV rectangle covers the whole 32 x 32 surface. m_Texture
        // owns the result, so a second call replaces the first texture.
        zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(32, 32);
        EXPECT_NE(surface, nullptr);
        zq::graphics::TextureInfo* info = zq::graphics::TextureInfo::Allocate(1);
        info->frameCount = 1;
        info->frameWidth = 32;
        info->frameHeight = 32;
        info->Rects()[0] = zq::graphics::UVRect(0, 0, 1, 1);
        m_Texture = std::make_unique<zq::graphics::CTexture>(surface, info);
        return m_Texture.get();
    }

    // The extent of everything drawn since the log was cleared, in window pixels.
    Rect<float> DrawnExtent()
    {
        // The first vertex seeds all four bounds through any. With no draws, the result is an
        // empty rectangle at 0, 0.
        bool any = false;
        float left = 0, top = 0, right = 0, bottom = 0;
        for (const zq::platform::gfx::CCallLog::Draw& draw : GfxLog().Draws()) {
            for (const zq::platform::gfx::PretransformedVertex& v : draw.vertices) {
                // Pixel centres sit half a pixel up and left.
                const float x = v.x + 0.5f, y = v.y + 0.5f;
                left = any ? std::min(left, x) : x;
                top = any ? std::min(top, y) : y;
                right = any ? std::max(right, x) : x;
                bottom = any ? std::max(bottom, y) : y;
                any = true;
            }
        }
        return Rect<float>(left, top, right - left, bottom - top);
    }

    CCursor& m_Cursor;
    std::unique_ptr<zq::graphics::CTexture> m_Texture;
};

} // namespace

TEST_F(CursorTest, SystemModeShowsTheArrowForKindsWithoutASystemCursor)
{
    Open();
    // Pointer, hand, text and hourglass map to platform kinds 0 to 3. Custom and none fall back to
    // the arrow, 0.
    const std::pair<CCursor::CursorType, int> cases[] = {
        {CCursor::CursorPointer, 0}, {CCursor::CursorHand, 1}, {CCursor::CursorText, 2},
        {CCursor::CursorHourglass, 3}, {CCursor::CursorCustom, 0}, {CCursor::CursorNone, 0},
    };
    for (const auto& c : cases) {
        // Resetting both fields before each case means the values checked were set by UpdateShape.
        m_Platform.cursorKind = -1;
        m_Platform.cursorVisible = false;
        m_Cursor.SetCursor(c.first);
        m_Cursor.UpdateShape();
        EXPECT_EQ(m_Platform.cursorKind, c.second) << c.first;
        EXPECT_TRUE(m_Platform.cursorVisible) << c.first;
    }
}

// A move resets the kind to pointer. While the cursor is hidden, the kind is kept but the position
// still follows.
TEST_F(CursorTest, MovesResetTheKindUnlessTheCursorIsHidden)
{
    m_Cursor.SetCursor(CCursor::CursorHand);
    m_Cursor.SetPosition(Vector<int>(3, 4));
    EXPECT_EQ(m_Cursor.GetCursor(), CCursor::CursorPointer);
    m_Cursor.HideCursor(true);
    m_Cursor.SetCursor(CCursor::CursorText);
    m_Cursor.SetPosition(Vector<int>(5, 6));
    EXPECT_EQ(m_Cursor.GetCursor(), CCursor::CursorText);
    EXPECT_EQ(m_Cursor.GetPosition(), Vector<int>(5, 6));
}

TEST_F(CursorTest, CustomModeWaitsForAnActiveApplication)
{
    TestApplication& app = Open();
    m_Cursor.SetCustomCursor(MakeTexture());
    m_Cursor.EnableCustomCursors(true);
    // While the app is inactive, the system cursor stays visible and there is no custom image.
    // Once the app is active, the system cursor is hidden and the image uses our texture's
    // surface.
    m_Platform.Send(zq::platform::WM_ACTIVATEAPP, 0);
    ASSERT_FALSE(app.IsActive());
    m_Platform.cursorVisible = true;
    m_Cursor.UpdateShape();
    EXPECT_TRUE(m_Platform.cursorVisible);
    EXPECT_EQ(m_Cursor.GetCurrentImage(), nullptr);

    m_Platform.Send(zq::platform::WM_ACTIVATEAPP, 1);
    m_Cursor.UpdateShape();
    EXPECT_FALSE(m_Platform.cursorVisible);
    ASSERT_NE(m_Cursor.GetCurrentImage(), nullptr);
    ASSERT_NE(m_Cursor.GetCurrentImage()->GetTexture(), nullptr);
    EXPECT_EQ(m_Cursor.GetCurrentImage()->GetTexture()->GetSurface(), m_Texture->GetSurface());
    // The pointer kinds have no pictures here: nothing to draw for them.
    m_Cursor.SetCursor(CCursor::CursorHand);
    m_Cursor.UpdateShape();
    EXPECT_EQ(m_Cursor.GetCurrentImage(), nullptr);
}

TEST_F(CursorTest, TheCustomPictureIsCentredOnThePointerKeptInsideThePicture)
{
    TestApplication& app = Open();
    m_Cursor.SetCustomCursor(MakeTexture());
    m_Cursor.EnableCustomCursors(true);
    m_Cursor.UpdateShape();

    struct Case {
        Vector<int> mouse;
        Vector<float> centre;
    };
    // Mouse positions off the screen are held to its edges: (-50, 900) becomes (0, 768) and (2000,
    // -3) becomes (1024, 0). The 32-pixel picture then starts 16 up and left of that point.
    const Case cases[] = {{{100, 200}, {100, 200}}, {{-50, 900}, {0, 768}}, {{2000, -3}, {1024, 0}}};
    for (const Case& c : cases) {
        m_Platform.mouse = c.mouse;
        GfxLog().Clear();
        ASSERT_TRUE(app.GetRenderer()->BeginScene());
        m_Cursor.Draw(*app.GetRenderer());
        app.GetRenderer()->EndScene();
        const Rect<float> drawn = DrawnExtent();
        EXPECT_FLOAT_EQ(drawn.x, c.centre.x - 16) << c.mouse.x;
        EXPECT_FLOAT_EQ(drawn.y, c.centre.y - 16) << c.mouse.x;
        EXPECT_FLOAT_EQ(drawn.width, 32) << c.mouse.x;
        EXPECT_FLOAT_EQ(drawn.height, 32) << c.mouse.x;
    }

    // Hidden, it draws nothing.
    m_Cursor.HideCursor(true);
    GfxLog().Clear();
    ASSERT_TRUE(app.GetRenderer()->BeginScene());
    m_Cursor.Draw(*app.GetRenderer());
    app.GetRenderer()->EndScene();
    EXPECT_TRUE(GfxLog().Draws().empty());
}
