/*
 * Tests the loading window of the game: a branch of logo images is shown first as a slideshow, and
 * only when that is over does the window start, the application reach its loaded state, custom
 * cursors come on and the window's colour turn to 0xFFFFFFFF. Each test builds the window from a
 * small XML description with two clip widgets, then advances time in milliseconds and checks the
 * application's state and the clips' times. The fixture points XDG_DATA_HOME and the current
 * folder at temporary folders before the application is made.
 */
#include "game/LoadWindow.h"

#include "game/App.h"

#include "core/ScopedEnv.h"
#include "LogoFiles.h"
#include "gui/GuiFixture.h"
#include "support/ClipsImage.h"
#include "support/CurrentFolder.h"
#include "support/ScopedClips.h"
#include "support/TempDir.h"

#include "engine/anim/ClipObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Cursor.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/ClipWidget.h"

using namespace guitest;
using tavo::CBranch;
using tavo::CLoadWindow;
using zq::core::CApplication;
using zq::misc::anim::CClipObject;

namespace {

// The loading window of the sample: two clips, the progress one among them.
const char* const kLoadingWindow = "<window id=\"loading\" window_template=\"w\">"
                            "<clip_widget id=\"loading_progress\" clip=\"spin\"/>"
                            "<clip_widget id=\"lantern\" clip=\"spin\"/>"
                            "</window>";

class LoadWindowTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The clip "spin" has one image, "dot", with key points at 0 and 5000 ms, so the tests can
        // read its time.
        m_Clips = std::make_unique<zqtest::ScopedClips>(zqtest::Declarations(
            "<Clip id=\"spin\" x=\"0\" y=\"0\" w=\"64\" h=\"32\">"
            "  <image id=\"dot\" i_id=\"none\" vis=\"true\"><kp t=\"0\" c=\"-1\"/><kp t=\"5000\" c=\"-1\"/></image>"
            "</Clip>"));
        ASSERT_TRUE(m_Clips->IsLoaded());
        // Set before CApp is constructed below, so the application sees the temporary data folder.
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        m_Folder = std::make_unique<zqtest::CurrentFolder>(m_Work.Path());
        m_App = std::make_unique<tavo::CApp>();
    }
    void TearDown() override
    {
        // The window goes before the application and the folder. Custom cursors, which starting
        // the window turns on, are switched off so that later tests start without them.
        m_Window.reset();
        m_App.reset();
        m_Folder.reset();
        zq::diag::CLog::Instance().Close();
        zq::gui::CCursor::Instance().EnableCustomCursors(false);
        m_Clips.reset();
        GuiFixture::TearDown();
    }

    void Open(const std::vector<std::string>& logos)
    {
        // The widgets are loaded into the window before it joins the main window, with one 20 ms
        // step between.
        m_Window.reset(new CLoadWindow(CBranch::Ptr(new CBranch(logos))));
        const auto e = ParseSettings(kLoadingWindow);
        const auto t = ParseSettings("<GUITemplates><window_template id=\"w\"/></GUITemplates>");
        const zq::gui::CWidgetLoad load(*m_Window, e->GetFirstChild(), t->GetFirstChild());
        Advance(20);
        m_Main->AddChildWindow(m_Window);
    }

    const CClipObject* Dot(const char* clip) const
    {
        // Null when the window has no widget of that id, or when that widget is not a clip widget.
        auto* widget = dynamic_cast<zq::gui::CClipWidget*>(m_Window->GetWidget(clip).get());
        return widget ? widget->GetClip().FindObject("dot") : nullptr;
    }

    std::unique_ptr<zqtest::ScopedClips> m_Clips;
    zqtest::ScopedEnv m_Env;
    zqtest::TempDir m_Data;
    zqtest::TempDir m_Work;
    std::unique_ptr<zqtest::CurrentFolder> m_Folder;
    std::unique_ptr<tavo::CApp> m_App;
    CLoadWindow::Ptr m_Window;
};

TEST_F(LoadWindowTest, WithoutLogosTheGameLoadsAndStartsInTheFirstFrame)
{
    Open({});
    // Before the first frame the window is still fully transparent (0) and nothing is loaded.
    EXPECT_EQ(m_Window->GetColor().ToARGB(), 0u);
    EXPECT_EQ(m_App->GetState(), CApplication::StateCreated);
    Advance(20);
    EXPECT_EQ(m_App->GetState(), CApplication::StateLoaded);
    EXPECT_TRUE(m_Window->IsStarted());
    EXPECT_TRUE(zq::gui::CCursor::Instance().IsCustomCursorsEnabled());
    EXPECT_EQ(m_Window->GetColor().ToARGB(), 0xFFFFFFFFu);

    // The clips started over when the window appeared; the progress clip stays at its start.
    ASSERT_NE(Dot("lantern"), nullptr);
    ASSERT_NE(Dot("loading_progress"), nullptr);
    EXPECT_EQ(Dot("loading_progress")->GetAnimationState(), CClipObject::AnimationStateStopped);
    // After 300 ms the progress clip is still at 0, while the lantern has played about 300 ms. The
    // 280 to 320 range allows for the size of the frame steps.
    Advance(300);
    EXPECT_EQ(Dot("loading_progress")->GetTime(), 0);
    EXPECT_EQ(Dot("lantern")->GetAnimationState(), CClipObject::AnimationStatePlaying);
    EXPECT_GE(Dot("lantern")->GetTime(), 280);
    EXPECT_LE(Dot("lantern")->GetTime(), 320);
}

TEST_F(LoadWindowTest, LoadingWaitsForTheSlideshow)
{
    ASSERT_TRUE(gametest::WriteLogo(m_Work.File("logo.png"), 8, 8));
    Open({m_Work.File("logo.png")});
    // With one logo, 3900 ms is still inside the slideshow, and another 200 ms ends it.
    Advance(3900);
    EXPECT_EQ(m_App->GetState(), CApplication::StateCreated);
    EXPECT_FALSE(m_Window->IsStarted());
    EXPECT_EQ(m_Window->GetColor().ToARGB(), 0u);
    // The clips played unseen under the slideshow; they start over when the window appears.
    EXPECT_GT(Dot("lantern")->GetTime(), 3000);
    Advance(200);
    EXPECT_EQ(m_App->GetState(), CApplication::StateLoaded);
    EXPECT_TRUE(m_Window->IsStarted());
    EXPECT_LE(Dot("lantern")->GetTime(), 200);
}

// A widget of the loading window (a game's lua_widget, say) whose update empties the window, the
// slideshow with it: the slideshow is over, and the game loads.
TEST_F(LoadWindowTest, ASlideshowTakenOutOfTheWindowIsOver)
{
    // On its update, this widget removes every widget of its parent window, the slideshow among
    // them.
    class Emptying : public zq::gui::CWidget {
    public:
        void DoUpdate() override
        {
            if (CBaseWidget* window = GetParentWidget())
                window->RemoveAllWidgets();
        }
    };
    ASSERT_TRUE(gametest::WriteLogo(m_Work.File("logo.png"), 8, 8));
    Open({m_Work.File("logo.png")});
    Advance(100);
    ASSERT_NE(m_Window->GetSlideshow(), nullptr);
    m_Window->AddWidget(zq::gui::CWidget::Ptr(new Emptying));
    Advance(100);
    EXPECT_EQ(m_Window->GetSlideshow(), nullptr);
    EXPECT_EQ(m_App->GetState(), CApplication::StateLoaded);
    EXPECT_TRUE(m_Window->IsStarted());
}

} // namespace
