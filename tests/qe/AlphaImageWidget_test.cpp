/*
 * Tests that an alpha image widget takes presses and moves only over pixels with a nonzero alpha
 * and passes the rest to the widget behind it. It also checks that loaded alpha masks decide over
 * the texture's pixels, that pixels can still be read once the buffer is dropped, and that a
 * widget with no image never takes input. Each test writes pixels straight into the texture's
 * buffer and then drives the mouse or queries the widget.
 */
#include "gui/GuiFixture.h"

#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "qe/AlphaImageWidget.h"
#include "tools/zqalpha/AlphaBuilder.h"

#include <gtest/gtest.h>

using namespace guitest;
using qe::CAlphaImageWidget;

namespace {

// "door" (8 x 8, all clear but the pixels a test sets) shown by an alpha image widget at (100, 100)
// in front of a widget that notes the presses reaching it.
class AlphaImageWidgetTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Masks left loaded by an earlier test would override the pixels this test sets.
        zq::graphics::CTexturesAlpha::DestroyInstance();
        Declare({{"door", 8, 8, 0x00000000u}});
        m_Texture = zq::core::CTextureManager::Instance().GetItem("door");
        ASSERT_NE(m_Texture, nullptr);
        // The back widget covers the whole 1024 x 768 screen, so a press the door does not take is
        // always logged as "back down".
        m_Back = new LogWidget("back", m_Log);
        m_Back->SetSize(1024, 768);
        m_Main->AddWidget(m_Back);
        m_Door = LoadWidget<CAlphaImageWidget>("alpha_image_widget",
                                               "<w id=\"door\" image=\"door\" x=\"100\" y=\"100\"/>");
        ASSERT_NE(m_Door, nullptr);
        // Screen (102, 103) then falls on texture pixel (2, 3).
        m_Door->SetOffset(100, 100);
        m_Main->AddWidget(m_Door);
        // The frame loads the texture, which makes the buffer that SetPixel writes into.
        Frame();
        ASSERT_TRUE(m_Texture->SurfaceIsBuffer()) << "Load makes the buffer that the pixels are read from";
    }
    void TearDown() override
    {
        // Masks loaded here must not reach later tests.
        zq::graphics::CTexturesAlpha::DestroyInstance();
        GuiFixture::TearDown();
    }

    void SetPixel(int x, int y, uint32_t argb)
    {
        const uint32_t width = m_Texture->GetSurface()->GetWidth();
        // The buffer is row-major: pixel (2, 3) of the 8-wide texture sits at 3 * 8 + 2 = 26.
        m_Texture->GetSurface()->GetBuffer()[y * width + x] = argb;
    }

    zq::graphics::CTexture* m_Texture = nullptr;
    boost::intrusive_ptr<LogWidget> m_Back;
    CAlphaImageWidget::Ptr m_Door;
};

TEST_F(AlphaImageWidgetTest, PressesOnClearPixelsPassToTheWidgetBehind)
{
    SetPixel(2, 3, 0x01000000u); // alpha 1: taken
    SetPixel(4, 3, 0x00FFFFFFu); // white but clear: passes
    struct Case {
        int x, y;
        bool taken;
    } cases[] = {{102, 103, true}, {104, 103, false}, {100, 100, false}, {120, 120, false}};
    for (const Case& c : cases) {
        User().Move(c.x, c.y);
        // Empties the log so that only this press and release are checked.
        TakeLog();
        User().Press();
        User().Release();
        const Log log = TakeLog();
        const bool reachedBack = std::any_of(log.begin(), log.end(),
                                             [](const std::string& line) { return line.rfind("back down", 0) == 0; });
        EXPECT_EQ(reachedBack, !c.taken) << c.x << "," << c.y;
    }
}

TEST_F(AlphaImageWidgetTest, MovesOverOpaquePixelsReportEachTimeAndClearOnesNothing)
{
    SetPixel(5, 5, 0xFF000000u);
    SetPixel(6, 5, 0x80FF0000u);
    User().Move(101, 101);
    // The move starts from the clear pixel (1, 1), and the lines it logged are dropped.
    TakeLog();
    User().Move(105, 105);
    User().Move(106, 105);
    User().Move(107, 105);
    const Log log = TakeLog();
    // Pixels (5, 5) and (6, 5) both have a nonzero alpha, so each move is reported.
    EXPECT_EQ(std::count(log.begin(), log.end(), "mouse_move door"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "back move 107,105"), 1) << "a clear pixel passes the move on";
}

TEST_F(AlphaImageWidgetTest, LoadedMasksDecideOverTheTexturePixels)
{
    // One byte per pixel in row-major order, where 1 marks the pixel as opaque.
    std::vector<uint8_t> opaque(8 * 8, 0);
    opaque[1 * 8 + 1] = 1; // pixel (1, 1)
    zq::tools::CAlphaBuilder builder;
    ASSERT_TRUE(builder.AddMask("door", 8, 8, opaque));
    const std::string masks = builder.Build();
    ASSERT_TRUE(zq::graphics::CTexturesAlpha::Instance().LoadFromMemory(
        reinterpret_cast<const uint8_t*>(masks.data()), masks.size()));
    SetPixel(2, 2, 0xFF000000u);
    EXPECT_TRUE(m_Door->IsOpaqueAt(Vector<int>(1, 1)));  // mask opaque, pixel clear
    EXPECT_FALSE(m_Door->IsOpaqueAt(Vector<int>(2, 2))); // mask clear, pixel opaque
    EXPECT_TRUE(qe::TryAlpha(m_Door->GetImage(), 1, 1));
}

TEST_F(AlphaImageWidgetTest, PixelsAreReadBackWhenTheTextureHasNoBufferYet)
{
    SetPixel(3, 3, 0xFF000000u);
    // The pixel is committed first so that it is still there after the buffer goes and must be
    // read back.
    ASSERT_TRUE(m_Texture->CommitBits());
    m_Texture->DropBuffer();
    EXPECT_TRUE(qe::TryAlpha(m_Door->GetImage(), 3, 3));
    EXPECT_FALSE(qe::TryAlpha(m_Door->GetImage(), 4, 3));
    // Columns run 0 to 7, so -1 and 8 both fall outside the frame.
    EXPECT_FALSE(qe::TryAlpha(m_Door->GetImage(), -1, 3)) << "outside the frame";
    EXPECT_FALSE(qe::TryAlpha(m_Door->GetImage(), 8, 3)) << "outside the frame";
}

TEST_F(AlphaImageWidgetTest, WidgetWithoutAnImageNeverTakesInput)
{
    const auto empty = LoadWidget<CAlphaImageWidget>("alpha_image_widget",
                                                     "<w id=\"empty\" width=\"50\" height=\"50\"/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetFlags() & zq::gui::CBaseWidget::FlagDisabled, 0u) << "unlike a plain image widget";
    empty->SetOffset(300, 300);
    m_Main->AddWidget(empty);
    Frame();
    TakeLog();
    // With no image, the widget is not disabled but still lets the press through: the back widget
    // logs it, and the widget itself reports no move.
    User().Click(310, 310);
    const Log log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "back down 310,310 0"), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "mouse_move empty"), 0);
}

} // namespace
