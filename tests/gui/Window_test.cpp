/*
 * Tests CWindow on GuiFixture: dragging with screen clamping, open and close sounds with a
 * one-time show effect, tile-stepped widths, tool-tip placement, Lua handler tables and layout
 * loading. WindowTest registers a test effect and runs a small Lua script at SetUp; Show loads a
 * window from kWindowTemplates at 100,100, adds a 40 by 40 LogWidget, makes it main and clears the
 * log, so each test starts after one frame. ToolTipTest adds a full CApplication with its own
 * widget manager and a 1024 by 768 screen, and AppFrames moves time in 20 ms steps so the tip's
 * delay can pass.
 */
#include "GuiFixture.h"
#include "core/ScopedEnv.h"
#include "support/CurrentFolder.h"

#include "engine/core/Application.h"
#include "engine/gui/EffectFactory.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ToolTipHelperWidget.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/Window.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/luaapi/BindZQ.h"

using namespace guitest;
using zq::gui::CWindow;

namespace {

// Template w names background winback, declared in SetUp as 200 by 150, which is the size windows
// loaded with it take; its label_template tip makes the tool-tip label, and its sounds and show
// effect are the ones the show test expects.
const char* const kWindowTemplates =
    "<GUITemplates>"
    "<window_template id=\"w\" background=\"winback\" open_sound=\"open\" close_sound=\"close\" "
    "show_effect=\"test_show_effect\" label_template=\"tip\" tool_tip_bkcolor=\"#255 0 0 0\"/>"
    "<window_template id=\"tiled\" background=\"tile96\" tile_step_x=\"16\"/>"
    "<label_template id=\"tip\" font=\"test_font\"/>"
    "</GUITemplates>";

// The handler table answers a press by appending down; and returning false, and OnAction appends
// the action's name, so tests read the order of Lua calls from log through TakeLuaLog.
const char* const kWindowScript = R"(
log = ''
function Log() return log end
Handlers = {
  OnMouseDown = function(self, p, button, modifiers, broadcast) log = log .. 'down;' return false end,
}
function OnAction(window, action, sender) log = log .. action .. ';' end
)";

// An effect that writes when it starts.
class NoteEffect : public zq::gui::CEffect {
public:
    // Writing into PlayedSounds puts the effect's start in the same ordered list as the open and
    // close sounds.
    void InitWidget(zq::gui::CBaseWidget& widget) override { PlayedSounds().push_back(std::string("effect on ") + widget.GetId().c_str()); }
};

class WindowTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        Declare({{"winback", 200, 150, 0xFF305030u}, {"tile96", 96, 96, 0xFF305030u}}, true);
        // Registered under the name the template's show_effect gives, so loading template w starts
        // a NoteEffect on the window.
        zq::gui::EffectFactory::Instance().Register(L"test_show_effect", [] { return new NoteEffect(); });
        zq::lua::BindZQ(m_Lua);
        ASSERT_TRUE(m_Lua.Run(kWindowScript));
    }

    // The window made main at (100, 100), with a logging child in its top-left corner.
    CWindow::Ptr Show(const std::string& attributes)
    {
        // Extra attributes are placed inside the window element after its id, template and
        // position, so a test can add Lua keys.
        const auto e = ParseSettings("<window id=\"win\" window_template=\"w\" x=\"100\" y=\"100\" " + attributes + "/>");
        const auto t = ParseSettings(kWindowTemplates);
        CWindow::Ptr window(new CWindow());
        const zq::gui::CWidgetLoad load(*window, e->GetFirstChild(), t->GetFirstChild());
        m_Child.reset(new LogWidget("child", m_Log));
        m_Child->SetSize(40, 40);
        window->AddWidget(m_Child);
        // Making the window main, drawing one frame and discarding the log leaves each test with
        // an empty log.
        m_Manager.SetMainWindow(window);
        Frame();
        TakeLog();
        return window;
    }

    std::string TakeLuaLog()
    {
        // Reads the script's log through its Log function, then empties it, so each call returns
        // only what happened since the previous one.
        const std::string log = mluabind::CallLuaFunction<std::string>(m_Lua, "Log");
        m_Lua.Run("log = ''");
        return log;
    }

    // The host is named windows, the value the tests give the window's lua attribute.
    zq::lua::CLua m_Lua{"windows", false};
    boost::intrusive_ptr<LogWidget> m_Child;
};

TEST_F(WindowTest, DraggedWindowMovesWithThePointerAndStaysOnTheScreen)
{
    const CWindow::Ptr window = Show("");
    EXPECT_EQ(window->GetSize(), Vector<float>(200, 150));
    // The window spans 100..300 by 100..250, so the press at 250,200 grabs it 150,100 from its
    // corner, and each move sets the offset to the pointer minus that grab point.
    User().Move(250, 200);
    User().Press();
    EXPECT_TRUE(window->IsDragging());
    // Worked rows: 1000,900 would give 850,800, clamped to 1024-200 and 768-150; 100,60 would give
    // -50,-40, clamped to 0,0; the last row, 200-150 and 175-100, shows the grab point kept
    // through the clamps.
    const struct {
        int x, y;
        Vector<float> offset;
    } moves[] = {
        {260, 205, {110, 105}},
        {300, 260, {150, 160}},
        {1000, 900, {1024 - 200, 768 - 150}},
        {100, 60, {0, 0}},
        {200, 175, {50, 75}}, // the grab point stays where the clamp left it
    };
    for (const auto& m : moves) {
        User().Move(m.x, m.y);
        EXPECT_EQ(window->GetOffset(), m.offset) << m.x << "," << m.y;
    }
    User().Release();
    User().Move(400, 400);
    // After the release, moves no longer reach the window.
    EXPECT_EQ(window->GetOffset(), Vector<float>(50, 75));

    // A press on a child that takes it starts no drag; an unmovable window does not move.
    User().Move(60, 85);
    User().Press();
    EXPECT_FALSE(window->IsDragging());
    User().Release();
    window->SetCanDrag(false);
    // 150,100 lies inside the window but right of the child, so only the disabled drag keeps it
    // still.
    User().Move(150, 100);
    User().Press();
    User().Move(300, 300);
    User().Release();
    EXPECT_EQ(window->GetOffset(), Vector<float>(50, 75));
}

TEST_F(WindowTest, ShowingPlaysTheSoundAndRunsTheShowEffectOnce)
{
    const CWindow::Ptr window = Show("");
    // The show effect runs on the first show only; a second OnShow plays the sound alone, and
    // OnHide plays close and agrees to hide.
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"open", "effect on win"}));
    window->OnShow();
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"open"}));
    EXPECT_TRUE(window->OnHide());
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"close"}));
}

TEST_F(WindowTest, TileStepsKeepTheBackgroundMiddleWhole)
{
    const auto e = ParseSettings("<window window_template=\"tiled\"/>");
    const auto t = ParseSettings(kWindowTemplates);
    CWindow::Ptr window(new CWindow());
    const zq::gui::CWidgetLoad load(*window, e->GetFirstChild(), t->GetFirstChild());
    // With tile_step_x 16, a width of 150 is raised to 160, while 160 is kept as it is.
    window->SetSize(150, 96);
    EXPECT_FLOAT_EQ(window->GetSize().x, 160);
    window->SetSize(160, 96);
    EXPECT_FLOAT_EQ(window->GetSize().x, 160);
}

TEST_F(WindowTest, ToolTipsStayInsideTheWindow)
{
    const CWindow::Ptr window = Show("");
    const zq::gui::CLabelWidget::Ptr label = window->GetToolTipLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->GetFlags() & CWindow::FlagHidden);
    // Tips are placed in window coordinates: centred under x 5 it would start left of 0, so it is
    // pushed to 0; at 199,140 it is held inside the right and bottom edges; at 100,20 it centres
    // on x 100.
    window->ShowToolTip(Vector<int>(5, 100), L"tip text");
    EXPECT_FALSE(label->GetFlags() & CWindow::FlagHidden);
    EXPECT_EQ(label->GetText(), L"tip text");
    const float w = label->GetSize().x;
    // A width above 20 makes the centred and the edge-clamped positions differ, so the checks
    // below can tell them apart.
    ASSERT_GT(w, 20);
    EXPECT_EQ(label->GetOffset(), Vector<float>(0, 100));
    window->ShowToolTip(Vector<int>(199, 140), L"tip text");
    EXPECT_EQ(label->GetOffset(), Vector<float>(200 - w, 150 - label->GetSize().y));
    window->ShowToolTip(Vector<int>(100, 20), L"tip text");
    EXPECT_EQ(label->GetOffset(), Vector<float>(100 - w / 2, 20));
    window->HideToolTip();
    EXPECT_TRUE(label->GetFlags() & CWindow::FlagHidden);
}

TEST_F(WindowTest, LuaHandlersComeFirstAndAFalseMouseDownStillDrags)
{
    const CWindow::Ptr window = Show("lua=\"windows\" lua_overload_table=\"Handlers\"");
    User().Move(110, 110); // over the child
    User().Press();
    // The Lua handler ran twice during the single press and no LogWidget wrote a down line, yet
    // its false answer still let the window begin a drag.
    EXPECT_EQ(TakeLuaLog(), "down;down;");
    EXPECT_TRUE(window->IsDragging());
    for (const std::string& line : TakeLog())
        EXPECT_EQ(line.find("down"), std::string::npos) << line;
    User().Release();

    // With a host and no table the action script takes the reports; input keeps the defaults.
    const CWindow::Ptr scripted = Show("lua=\"windows\" on_action_script=\"OnAction\"");
    // The report reaches the action script with its name; with no handler table, input keeps the
    // default path to the child.
    scripted->OnChildAction("pressed", m_Child.get());
    EXPECT_EQ(TakeLuaLog(), "pressed;");
    User().Move(110, 110);
    TakeLog();
    User().Press();
    // The child receives window-local coordinates, 110,110 less the window's 100,100.
    EXPECT_EQ(TakeLog(), Log({"child down 10,10 0"}));
    User().Release();
}

TEST_F(WindowTest, HandlerLookupIsOncePerTableSetting)
{
    // Later does not exist yet when the window is loaded.
    const CWindow::Ptr window = Show("lua=\"windows\" lua_overload_table=\"Later\"");
    ASSERT_TRUE(m_Lua.Run("Later = {}"));
    EXPECT_FALSE(window->OnKeyDown(65, 0, 0, false));
    ASSERT_TRUE(m_Lua.Run("Later.OnKeyDown = function() log = log .. 'key;' return true end"));
    // Adding a handler to the table afterwards changes nothing: the handlers were looked up when
    // the table was set.
    EXPECT_FALSE(window->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(TakeLuaLog(), "");
    // Setting the table again looks the handlers up anew, so the key now reaches the Lua function,
    // which answers true.
    window->SetLuaOverloadTable("Later");
    EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(TakeLuaLog(), "key;");
}

// The tool-tip helper asks the application for the top window: these run with an application.
class ToolTipTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The data directory and the current folder are moved into temporary ones before the
        // application is built.
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        m_Folder = std::make_unique<zqtest::CurrentFolder>(m_Work.Path());
        m_App = std::make_unique<zq::core::CApplication>();
        // Gives the application's widget manager a 1024 by 768 screen at scale 1.
        m_App->GetWidgetManager().SetScreenArea(zq::misc::Rect<float>(0, 0, 1024, 768), Vector<float>(1, 1));
        m_User = std::make_unique<UserInput>(m_App->GetWidgetManager());
    }
    void TearDown() override
    {
        // Teardown runs in reverse of setup: input first, then the manager's tree and the
        // application, then the folder; the log is closed before the base fixture ends.
        m_User.reset();
        m_App->GetWidgetManager().Reset();
        m_App.reset();
        m_Folder.reset();
        zq::diag::CLog::Instance().Close();
        WindowTest::TearDown();
    }

    // Frames of the application's widget tree over ms of application time.
    void AppFrames(int ms)
    {
        while (ms > 0) {
            // Time moves in steps of at most 20 ms, each followed by a time-manager and a
            // widget-manager update; 50 ms runs as 20, 20 and 10.
            const int step = ms < 20 ? ms : 20;
            m_Clock.Advance(step);
            zq::core::CTimeManager::Instance().Update();
            m_App->GetWidgetManager().Update();
            ms -= step;
        }
    }

    zqtest::TempDir m_Data;
    zqtest::TempDir m_Work;
    zqtest::ScopedEnv m_Env;
    std::unique_ptr<zqtest::CurrentFolder> m_Folder;
    std::unique_ptr<zq::core::CApplication> m_App;
    std::unique_ptr<UserInput> m_User;
};

TEST_F(ToolTipTest, RestingPointerShowsTheTipBelowItAndLeavingHidesIt)
{
    const auto e = ParseSettings("<window id=\"win\" window_template=\"w\" x=\"100\" y=\"100\" moveable=\"false\">"
                                 "<label_widget id=\"hint\" x=\"20\" y=\"20\" width=\"60\" height=\"30\" "
                                 "tool_tip_text=\"Hello\"/></window>");
    const auto t = ParseSettings(kWindowTemplates);
    CWindow::Ptr window(new CWindow());
    {
        // A load is a running call: the removed widget below must not wait for its end.
        const zq::gui::CWidgetLoad load(*window, e->GetFirstChild(), t->GetFirstChild());
    }
    m_App->GetWidgetManager().SetMainWindow(window);
    AppFrames(20);
    const zq::gui::CLabelWidget::Ptr label = window->GetToolTipLabel();
    ASSERT_NE(label, nullptr);

    m_User->Move(130, 130); // (10, 10) in the label
    // 400 ms of rest is not yet enough to show the tip; 200 more is.
    AppFrames(400);
    EXPECT_TRUE(label->GetFlags() & CWindow::FlagHidden);
    AppFrames(200);
    EXPECT_FALSE(label->GetFlags() & CWindow::FlagHidden);
    EXPECT_EQ(label->GetText(), L"Hello");
    // The pointer is at window y 30 and the tip's top lands 30 lower, at 60; its middle lines up
    // with the pointer's x of 30 to within a pixel.
    EXPECT_FLOAT_EQ(label->GetOffset().y, 30 + 30);
    EXPECT_NEAR(label->GetOffset().x + label->GetSize().x / 2, 30, 1);

    // Moving inside neither hides nor moves it; leaving hides it.
    m_User->Move(135, 140);
    AppFrames(600);
    EXPECT_FLOAT_EQ(label->GetOffset().y, 60);
    EXPECT_FALSE(label->GetFlags() & CWindow::FlagHidden);
    m_User->Move(400, 200);
    // Leaving hides the tip at once, without a frame in between.
    EXPECT_TRUE(label->GetFlags() & CWindow::FlagHidden);

    // A tip shown for a widget that is removed goes with it.
    m_User->Move(130, 130);
    AppFrames(600);
    EXPECT_FALSE(label->GetFlags() & CWindow::FlagHidden);
    // Removing the hint and running one frame hides the tip it was showing.
    window->RemoveWidget(window->GetWidget("hint").get());
    AppFrames(20);
    EXPECT_TRUE(label->GetFlags() & CWindow::FlagHidden);
}

TEST_F(ToolTipTest, AWidgetInFrontThatTakesTheMoveKeepsTheTipAway)
{
    const auto e = ParseSettings("<window id=\"win\" window_template=\"w\" moveable=\"false\">"
                                 "<label_widget id=\"hint\" width=\"60\" height=\"30\" tool_tip_text=\"Hello\"/>"
                                 "</window>");
    const auto t = ParseSettings(kWindowTemplates);
    CWindow::Ptr window(new CWindow());
    const zq::gui::CWidgetLoad load(*window, e->GetFirstChild(), t->GetFirstChild());
    // The cover lies over the whole hint at a higher layer and, as a LogWidget, consumes the move,
    // so the tip stays hidden even after 800 ms.
    boost::intrusive_ptr<LogWidget> cover(new LogWidget("cover", m_Log));
    cover->SetSize(60, 30);
    cover->SetLayer(50);
    window->AddWidget(cover);
    m_App->GetWidgetManager().SetMainWindow(window);
    AppFrames(20);
    m_User->Move(10, 10);
    AppFrames(800);
    EXPECT_TRUE(window->GetToolTipLabel()->GetFlags() & CWindow::FlagHidden);
}

} // namespace

namespace {

TEST_F(WindowTest, LayoutElementsOfUnknownTypesAreLoggedButNamedDataIsNot)
{
    // Captures the log so the test can read what loading reported.
    zqtest::LogCapture log;
    const auto e = ParseSettings("<window id=\"win\" window_template=\"w\"><buton_widget id=\"typo\"/>"
                                 "<named_object name=\"insets\"><insets left=\"3\"/></named_object>"
                                 "<label_widget id=\"kept\"/></window>");
    const auto t = ParseSettings(kWindowTemplates);
    CWindow::Ptr window(new CWindow());
    const zq::gui::CWidgetLoad load(*window, e->GetFirstChild(), t->GetFirstChild());
    EXPECT_NE(window->GetWidget("kept"), nullptr);
    EXPECT_EQ(window->GetWidget("typo"), nullptr);
    // The misspelled type is reported with the window's id, while the named object is read without
    // a report and its insets reach the window.
    EXPECT_TRUE(log.Contains("layout of 'win': no widget type 'buton_widget'"));
    EXPECT_FALSE(log.Contains("'insets'"));
    EXPECT_FLOAT_EQ(window->GetInsets().left, 3);
}

} // namespace
