/*
 * Drives CButtonWidget through GuiFixture, which sends simulated pointer input to a main window
 * and collects the button's reported actions and the sounds played. The tests check that a texture
 * strip is cut into four state pictures and the states and actions that a press, drag and release
 * produce. They also check how a window covering the button hands the pointer back when it goes,
 * disabled behaviour, sizing with a tile step, the fade between pictures, the caption taken from a
 * template and the handling of a missing texture.
 */
#include "GuiFixture.h"

#include "engine/core/Timer.h"
#include "engine/gui/ButtonWidget.h"

using namespace guitest;
using zq::gui::CButtonWidget;
using zq::gui::CCursor;
using zq::misc::Rect;

namespace {

class ButtonTest : public GuiFixture {
protected:
    // A 100 x 50 button at (100, 100) on a 400 x 50 strip, in the main window.
    CButtonWidget::Ptr Place(const char* id = "ok")
    {
        // The 400 by 50 texture gives four pictures 100 pixels wide, so the button is 100 by 50.
        // The frame after adding it lets the button settle before any input.
        CButtonWidget::Ptr button(new CButtonWidget(zq::graphics::CImage(MakeTexture(400, 50)),
                                                    zq::gui::CLabelWidget::Ptr(), id, 0, 0));
        button->SetOffset(100, 100);
        m_Main->AddWidget(button);
        Frame();
        return button;
    }
};

TEST_F(ButtonTest, StripIsCutIntoFourStatePicturesWithPictureZeroInFront)
{
    const CButtonWidget::Ptr button = Place();
    EXPECT_EQ(button->GetSize(), Vector<float>(100, 50));
    for (int i = 0; i < 4; ++i) {
        const zq::gui::CImageWidget::Ptr image = button->GetStateImage(i);
        ASSERT_NE(image, nullptr);
        // Picture i takes the source rectangle starting at x = i * 100. The list is front first,
        // so picture 0 lies in front of picture 3.
        EXPECT_EQ(Rect<int>(image->GetImage().GetSourceRect()), Rect<int>(i * 100, 0, 100, 50)) << i;
        EXPECT_EQ(image->GetImage().GetFlags() & 3u, 3u);
    }
    EXPECT_EQ(button->GetWidgetList().front(), button->GetStateImage(0));
    EXPECT_EQ(button->GetWidgetList().back(), button->GetStateImage(3));
    // Normal over "over": pictures 0 and 1 shown.
    EXPECT_FALSE(button->GetStateImage(0)->GetFlags() & CButtonWidget::FlagHidden);
    EXPECT_FALSE(button->GetStateImage(1)->GetFlags() & CButtonWidget::FlagHidden);
    EXPECT_TRUE(button->GetStateImage(2)->GetFlags() & CButtonWidget::FlagHidden);
}

TEST_F(ButtonTest, UserPressesReleasesAndDragsAsTheParentSeesIt)
{
    const CButtonWidget::Ptr button = Place();
    struct Step {
        const char* what;
        int x, y;
        int action; // 0 move, 1 press, 2 release, 3 right press, 4 right release, 5 double click press
        CButtonWidget::States state;
        Log actions;
    };
    const Step steps[] = {
        {"enter", 150, 120, 0, CButtonWidget::StateOver, {"overed ok"}},
        {"press", 150, 120, 1, CButtonWidget::StatePressed, {}},
        {"drag out", 50, 50, 0, CButtonWidget::StatePressed, {}},
        {"drag back", 150, 120, 0, CButtonWidget::StatePressed, {}},
        {"release inside", 150, 120, 2, CButtonWidget::StateOver, {"pressed ok"}},
        {"leave", 50, 50, 0, CButtonWidget::StateNormal, {"lost_over ok"}},
        {"enter again", 110, 110, 0, CButtonWidget::StateOver, {"overed ok"}},
        {"press again", 110, 110, 1, CButtonWidget::StatePressed, {}},
        {"drag away", 500, 500, 0, CButtonWidget::StatePressed, {}},
        {"release outside", 500, 500, 2, CButtonWidget::StateNormal, {}},
        {"right press", 120, 120, 3, CButtonWidget::StatePressed, {"overed ok"}},
        {"right release", 120, 120, 4, CButtonWidget::StateOver, {"pressed ok"}},
        {"double click", 120, 120, 5, CButtonWidget::StatePressed, {}},
        {"its release", 120, 120, 2, CButtonWidget::StateOver, {"pressed ok"}},
    };
    // Each step applies its input, then checks the state and the actions logged since the previous
    // step. A drag out after a press keeps the pressed state, and only a release over the button
    // reports pressed. A release outside returns to normal with no action at all, not even
    // lost_over. The right button behaves like the left, and a double-click press counts as a
    // press.
    for (const Step& s : steps) {
        switch (s.action) {
        case 0: User().Move(s.x, s.y); break;
        case 1: User().Move(s.x, s.y); User().Press(); break;
        case 2: User().Move(s.x, s.y); User().Release(); break;
        case 3: User().Move(s.x, s.y); User().Press(SDL_BUTTON_RIGHT); break;
        // No move here: the pointer is already on the button from the right press.
        case 4: User().Release(SDL_BUTTON_RIGHT); break;
        case 5: User().Press(SDL_BUTTON_LEFT, 2); break;
        }
        EXPECT_EQ(button->GetButtonState(), s.state) << s.what;
        EXPECT_EQ(TakeLog(), s.actions) << s.what;
    }
    User().Move(120, 120);
    // Afterwards the hand cursor shows over the button and no mouse capture is left.
    EXPECT_EQ(CCursor::Instance().GetCursor(), CCursor::CursorHand);
    EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
}

// A window over the button takes the pointer's moves; once it is gone the button learns where the
// pointer is, without waiting for the next move: with the pointer elsewhere it is no longer hovered.
TEST_F(ButtonTest, AClosedWindowOverTheButtonLeavesItAsThePointerIsNow)
{
    const CButtonWidget::Ptr button = Place();
    const struct {
        const char* what;
        int x, y; // where the pointer rests when the window goes
        bool dies; // marked dead and dropped by its parent's update (as after a hide effect), not taken away
        CButtonWidget::States state;
        Log actions;
    } cases[] = {
        {"moved away", 500, 400, false, CButtonWidget::StateNormal, {"lost_over ok"}},
        {"moved away, the window dies", 500, 400, true, CButtonWidget::StateNormal, {"lost_over ok"}},
        {"back on the button", 120, 130, false, CButtonWidget::StateOver, {}},
    };
    // Each case first hovers the button, then covers the screen with a 1024 by 768 child window,
    // so the next move goes to the window and the button stays over. After the window is removed,
    // or dropped as dead, one Frame brings the button up to date with the current pointer: away
    // from the button it reports lost_over, and back on it the button stays over with nothing
    // logged.
    for (const auto& c : cases) {
        User().Move(150, 120);
        ASSERT_EQ(button->GetButtonState(), CButtonWidget::StateOver) << c.what;
        const zq::gui::CBaseWindow::Ptr dialog(new zq::gui::CBaseWindow("dialog"));
        dialog->SetSize(1024, 768);
        m_Main->AddChildWindow(dialog);
        Frame();
        User().Move(c.x, c.y);
        EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateOver) << c.what << ": the window takes the move";
        // Discards what earlier steps logged, so only the change after the window goes is checked.
        TakeLog();
        if (c.dies) {
            dialog->AddFlags(zq::gui::CBaseWindow::FlagDead);
        } else {
            m_Main->RemoveChildWindow();
        }
        Frame();
        EXPECT_EQ(m_Main->GetChildWindow(), nullptr) << c.what;
        EXPECT_EQ(button->GetButtonState(), c.state) << c.what;
        EXPECT_EQ(TakeLog(), c.actions) << c.what;
    }
}

TEST_F(ButtonTest, DisabledButtonReportsNothingAndSoundsOnlyOnAReleaseInside)
{
    const auto button = LoadWidget<CButtonWidget>(
        "button_widget", "<b id=\"no\" button_template=\"t\" disabled=\"true\" x=\"100\" y=\"100\" width=\"80\" height=\"40\"/>",
        "<GUITemplates><button_template id=\"t\" sound_on_press=\"click\" sound_on_over=\"hover\" "
        "sound_on_disabled_press=\"thud\"/></GUITemplates>");
    m_Main->AddWidget(button);
    Frame();
    // A disabled button reports no action. A click inside plays only the disabled-press sound, and
    // a click outside plays nothing. Enabled again, the same click logs overed, then pressed, with
    // the hover and press sounds.
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateDisabled);
    User().Click(120, 120);
    User().Click(300, 300);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"thud"}));

    button->DisableButton(false);
    User().Click(120, 120);
    EXPECT_EQ(TakeLog(), Log({"overed no", "pressed no"}));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"hover", "click"}));
}

TEST_F(ButtonTest, TileStepsKeepTheBoxCentreWhole)
{
    Declare({{"strip384", 384, 30, 0xFF808080u}});
    const auto button = LoadWidget<CButtonWidget>(
        "button_widget", "<b button_template=\"t\"/>",
        "<GUITemplates><button_template id=\"t\" image=\"strip384\" tile_step_x=\"8\"/></GUITemplates>");
    ASSERT_NE(button->GetStateImage(0), nullptr);
    // Border 2 * (384 / 3) = 256.
    const struct {
        float asked, width;
    } cases[] = {{300, 304}, {304, 304}, {100, 112}};
    for (const auto& c : cases) {
        // With tile_step_x 8, the width beyond the 256 border is kept a multiple of 8. Asking for
        // 300 leaves 44, which becomes 48, for a width of 304. Asking for 304 already leaves 48,
        // so the width stays. Asking for 100 yields 112.
        button->SetSize(c.asked, 30);
        EXPECT_FLOAT_EQ(button->GetSize().x, c.width) << c.asked;
    }
}

TEST_F(ButtonTest, EnteringFadesTheOverPictureInAndPausedTimeFreezesTheFade)
{
    Declare({{"strip", 400, 50, 0xFF808080u}});
    const auto button = LoadWidget<CButtonWidget>(
        "button_widget", "<b x=\"100\" y=\"100\" button_template=\"t\"/>",
        "<GUITemplates><button_template id=\"t\" image=\"strip\" image_fade_time=\"300\"/></GUITemplates>");
    m_Main->AddWidget(button);
    Advance(400);
    const auto alpha = [&](int i) { return button->GetStateImage(i)->GetColor().a; };
    // After 400 ms, picture 0 is opaque and picture 1 transparent. On entering, picture 1 shows at
    // once and picture 0 fades out over 300 ms, so after 160 ms its alpha is about 255 * 140 / 300
    // = 119. Paused time freezes the fade, and 200 ms more after the pause takes it past 300 ms to
    // 0.
    EXPECT_EQ(alpha(0), 255);
    EXPECT_EQ(alpha(1), 0);

    User().Move(120, 120);
    Advance(160);
    EXPECT_NEAR(alpha(0), 119, 2);
    EXPECT_EQ(alpha(1), 255);
    zq::core::CTimeManager::Instance().Pause(true);
    Advance(100);
    EXPECT_NEAR(alpha(0), 119, 2);
    zq::core::CTimeManager::Instance().Pause(false);
    Advance(200);
    EXPECT_EQ(alpha(0), 0);
}

TEST_F(ButtonTest, CaptionComesFromTheTemplateAndAButtonWithoutOneHasNoText)
{
    const auto plain = LoadWidget<CButtonWidget>("button_widget", "<b text=\"Go\"/>");
    // Without a label_template the button has no label, and SetText leaves its text empty. With
    // one, the text attribute becomes the caption and color_over sets the over colour, while the
    // pressed colour keeps its default.
    EXPECT_EQ(plain->GetLabel(), nullptr);
    plain->SetText(L"x");
    EXPECT_EQ(plain->GetText(), L"");

    const auto captioned = LoadWidget<CButtonWidget>(
        "button_widget", "<b button_template=\"t\" text=\"Go\"/>",
        "<GUITemplates><button_template id=\"t\" label_template=\"l\" color_over=\"#255 255 0 0\"/></GUITemplates>");
    ASSERT_NE(captioned->GetLabel(), nullptr);
    EXPECT_EQ(captioned->GetText(), L"Go");
    EXPECT_EQ(captioned->GetLabelColor(CButtonWidget::StateOver).ToARGB(), 0xFFFF0000u);
    // Unread colours keep opaque white.
    EXPECT_EQ(captioned->GetLabelColor(CButtonWidget::StatePressed).ToARGB(), 0xFFFFFFFFu);
    // The caption lies in front of every picture.
    EXPECT_EQ(captioned->GetWidgetList().front(), captioned->GetLabel());
}

TEST_F(ButtonTest, ATemplateNamingAMissingTextureGivesAnInertButtonAndALogLine)
{
    zqtest::LogCapture log;
    const auto button = LoadWidget<CButtonWidget>(
        "button_widget", "<b id=\"lost\" button_template=\"t\" x=\"100\" y=\"100\" width=\"50\" height=\"20\"/>",
        "<GUITemplates><button_template id=\"t\" image=\"no_such_strip\"/></GUITemplates>");
    // The template names a texture that does not exist. Loading logs a message naming it and
    // builds no state pictures, yet a click still reports overed and pressed, and Draw is called
    // on the button without any pictures.
    EXPECT_TRUE(log.Contains("image 'no_such_strip' of button_template 't': no such texture"));
    EXPECT_EQ(button->GetStateImage(0), nullptr);
    m_Main->AddWidget(button);
    User().Click(110, 110);
    EXPECT_EQ(TakeLog(), Log({"overed lost", "pressed lost"}));
    zq::graphics::CRenderer renderer;
    button->Draw(renderer);
}

} // namespace
