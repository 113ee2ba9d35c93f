/*
 * Exercises CSceneWidget: the sequence of Lua calls behind a click, generating and caching a Lua
 * function for each object's script, the hit-test order and flags, hover, the framed layout with
 * its close button, and closing child scenes. The fixture runs a Lua state loaded with kRecorder,
 * whose stubs append each call to a log; Calls() returns and empties that log, so each expectation
 * covers the calls made since the last read. The widget sits at (100, 50) and shows a 400 by 300
 * scene. Add puts a box in front of the others and refreshes the scene's child list so hit tests
 * see it.
 */
#include "QuestTestSupport.h"

#include "engine/core/MessageBox.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/luaapi/BindZQ.h"
#include "qe/ObjectScriptCache.h"
#include "qe/SceneWidget.h"
#include "qe/luaapi/BindQE.h"
#include "support/LogCapture.h"

#include <memory>

using namespace questtest;
using qe::CScene;
using qe::CSceneWidget;

namespace {

// A plain rectangle at a position: hit by its quadrilateral alone.
class Box : public qe::CSceneObject {
public:
    // Hit only by its quadrilateral, which is centred on m_Pos.
    Box(const char* id, Vector<float> pos, Vector<float> size) : m_Pos(pos), m_Size(size) { SetId(id); }
    Vector<float> GetPos() const override { return m_Pos; }
    Vector<float> GetSize() const override { return m_Size; }
    // A copy of the box, for group and scene clones.
    CBaseSceneObject* Clone() override { return new Box(*this); }

    Vector<float> m_Pos;
    Vector<float> m_Size;
};

// Every function the click protocol calls, each noting its call in `calls`; CreateScript runs the
// function at once, as the scripts' scheduler does up to the first yield.
const char kRecorder[] =
    "calls = {}\n"
    "click_thread = false\n"
    "modifies = false\n"
    "function note(text) calls[#calls + 1] = text end\n"
    "function Calls() local text = table.concat(calls, ' ') calls = {} return text end\n"
    "quest = {}\n"
    "function IsClikThread() note('IsClikThread') return click_thread end\n"
    "function quest.SetModifyFlag(flag) note('SetModifyFlag(' .. tostring(flag) .. ')') end\n"
    "function quest.GetModifyFlag() note('GetModifyFlag') return modifies end\n"
    "function quest.SetClickPos(p) note('SetClickPos(' .. p.X .. ',' .. p.Y .. ')') end\n"
    "function wrong_click(p) note('wrong_click(' .. p.X .. ',' .. p.Y .. ')') end\n"
    "function clear_cursor() note('clear_cursor') end\n"
    "function quest.SetScriptObject(o) note('SetScriptObject(' .. tostring(o.GetId()) .. ')') end\n"
    "function CreateScript(name, o) note('CreateScript(' .. name .. ',' .. tostring(o.GetId()) .. ')') _G[name](o) end\n"
    "function pre_click_event() note('pre') end\n"
    "function post_click_event() note('post') end\n"
    "function wrone_item_click() note('wrone') end\n"
    "function empty_script_function(o) note('empty') end\n"
    "function quest.OnCloseScene(w) note('OnCloseScene(' .. tostring(w.GetSceneId()) .. ')') "
    "if on_close then on_close(w) end end\n"
    "function quest.OnLevelChanged() note('OnLevelChanged') end\n";

class SceneWidgetTest : public QuestTest {
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        // Keeps message boxes from opening while a test runs.
        zq::diag::message::Supress(true);
        // The cache is cleared both here and in teardown, so generated function numbers start at 0
        // in every test.
        CSceneWidget::ClearScriptCache();
        m_Lua = std::make_unique<zq::lua::CLua>("qe_level", false);
        zq::lua::BindZQ(*m_Lua);
        qe::BindQE(*m_Lua);
        ASSERT_TRUE(m_Lua->Run(kRecorder));
        // The thread manager works on this test's Lua state.
        qe::CLuaThreadManager::Instance().SetLua(*m_Lua);

        m_Scene = new CScene;
        m_Scene->SetId("hall");
        m_Scene->SetSize(Vector<float>(400.0f, 300.0f));
        m_Widget = new CSceneWidget;
        m_Widget->SetOffset(100.0f, 50.0f);
        m_Widget->SetScene(m_Scene.get());
    }
    void TearDown() override
    {
        // Released in reverse of setup: the widget and scene first, then the thread manager and
        // the Lua state.
        m_Widget.reset();
        m_Scene.reset();
        qe::CLuaThreadManager::Instance().Clear();
        m_Lua.reset();
        CSceneWidget::ClearScriptCache();
        QuestTest::TearDown();
    }

    Box* Add(const char* id, Vector<float> pos, Vector<float> size, const char* click = "")
    {
        boost::intrusive_ptr<Box> box(new Box(id, pos, size));
        box->SetLuaScript(click, CBaseSceneObject::ScriptMouseClick);
        // Inserted at the front: the last added is the front-most.
        m_Scene->InsertObject(box, nullptr);
        // Refreshes the scene's flattened list of children, which the hit test walks.
        m_Scene->UpdateTotalChildList();
        return box.get();
    }

    std::string Calls() { return Eval("return Calls()"); }
    std::string Eval(const std::string& code)
    {
        // Wrapping the code in a function lets it use return; the result is stored in a global and
        // read back as text.
        EXPECT_TRUE(m_Lua->Run("__out = (function() " + code + " end)()"));
        return Global(*m_Lua, "__out");
    }
    // Widget-local coordinates: (10, 20) is reported by SetClickPos as (110, 70), once the widget
    // offset (100, 50) is added.
    void Click(int x, int y) { m_Widget->OnMouseDown(Vector<int>(x, y), 0, 0, false); }

    std::unique_ptr<zq::lua::CLua> m_Lua;
    boost::intrusive_ptr<CScene> m_Scene;
    CSceneWidget::Ptr m_Widget;
};

} // namespace

// Hit or miss x IsClikThread x modify flag x own, group or no script, against the exact sequence of
// Lua calls. The widget sits at (100, 50); the click is at (10, 20) in it.
TEST_F(SceneWidgetTest, ClickProtocolMatrix)
{
    struct Row {
        bool hit;
        bool clickThread;
        bool modifies;
        const char* script;  // "own", "group" or "none"
        const char* calls;
    };
    // Printed only for a hit when no click thread is running, as expected is built below.
    const char* const start = "IsClikThread SetModifyFlag(false) SetClickPos(110,70) ";
    const Row rows[] = {
        {true, false, true, "own", "SetScriptObject(key) CreateScript(__object_script_0,key) pre own wrone post GetModifyFlag clear_cursor"},
        {true, false, false, "own", "SetScriptObject(key) CreateScript(__object_script_0,key) pre own wrone post GetModifyFlag wrong_click(110,70) clear_cursor"},
        {true, false, true, "group", "SetScriptObject(keys) CreateScript(__object_script_0,keys) pre group wrone post GetModifyFlag clear_cursor"},
        {true, false, false, "group", "SetScriptObject(keys) CreateScript(__object_script_0,keys) pre group wrone post GetModifyFlag wrong_click(110,70) clear_cursor"},
        {true, false, true, "none", "SetScriptObject(keys) CreateScript(empty_script_function,keys) empty GetModifyFlag clear_cursor"},
        {true, false, false, "none", "SetScriptObject(keys) CreateScript(empty_script_function,keys) empty GetModifyFlag wrong_click(110,70) clear_cursor"},
        {true, true, false, "own", "IsClikThread"},
        {true, true, true, "group", "IsClikThread"},
        {false, false, false, "own", "IsClikThread wrong_click(400,250) clear_cursor"},
        {false, false, true, "own", "IsClikThread wrong_click(400,250) clear_cursor"},
        {false, true, false, "none", "IsClikThread"},
    };
    for (const Row& row : rows) {
        // Each row starts from an empty cache and a new scene, so the first generated function is
        // always __object_script_0.
        CSceneWidget::ClearScriptCache();
        m_Scene = new CScene;
        m_Scene->SetSize(Vector<float>(400.0f, 300.0f));
        m_Widget->SetScene(m_Scene.get());
        boost::intrusive_ptr<qe::CSceneGroup> group(new qe::CSceneGroup);
        group->SetId("keys");
        // The 50 by 50 box is centred on the origin, so (10, 20) hits it and (300, 200) does not.
        boost::intrusive_ptr<Box> key(new Box("key", Vector<float>(0.0f, 0.0f), Vector<float>(50.0f, 50.0f)));
        group->InsertChild(key, nullptr);
        key->SetParentGroup(group.get());
        // With its own script the key is the script object; otherwise the group is, and with no
        // script anywhere the empty function runs.
        if (std::string(row.script) == "own")
            key->SetLuaScript("note('own')", CBaseSceneObject::ScriptMouseClick);
        else if (std::string(row.script) == "group")
            group->SetLuaScript("note('group')", CBaseSceneObject::ScriptMouseClick);
        m_Scene->InsertObject(group, nullptr);
        m_Scene->UpdateTotalChildList();
        ASSERT_TRUE(m_Lua->Run(std::string("click_thread = ") + (row.clickThread ? "true" : "false") +
                               " modifies = " + (row.modifies ? "true" : "false")));
        if (row.hit)
            Click(10, 20);
        else
            Click(300, 200);
        const std::string expected =
            (row.hit && !row.clickThread) ? std::string(start) + row.calls : std::string(row.calls);
        EXPECT_EQ(Calls(), expected) << "hit " << row.hit << " thread " << row.clickThread << " modifies "
                                     << row.modifies << " script " << row.script;
    }
}

TEST_F(SceneWidgetTest, GeneratedChunksAreExactAndMadeOncePerOwnerAndKind)
{
    Box* lamp = Add("lamp", Vector<float>(0.0f, 0.0f), Vector<float>(50.0f, 50.0f), "note(tostring(self.GetId()))");
    lamp->SetLuaScript("note('enter')", CBaseSceneObject::ScriptMouseEnter);
    lamp->SetLuaScript("note('inv')", CBaseSceneObject::ScriptInventoryClick);

    // The click function is wrapped in pre, wrong-item and post calls.
    Click(10, 10);
    EXPECT_EQ(Calls(), "IsClikThread SetModifyFlag(false) SetClickPos(110,60) SetScriptObject(lamp) "
                       "CreateScript(__object_script_0,lamp) pre lamp wrone post GetModifyFlag wrong_click(110,60) "
                       "clear_cursor");
    Click(10, 10);
    // A second click reuses the function already made instead of generating another.
    EXPECT_NE(Calls().find("CreateScript(__object_script_0,lamp)"), std::string::npos) << "the same function again";

    m_Widget->RunIventoryClickScript(lamp);
    // The inventory script gets its own function, wrapped in pre and post but with no wrong-item
    // call.
    EXPECT_EQ(Calls(), "SetScriptObject(lamp) CreateScript(__object_script_1,lamp) pre inv post");
    CSceneWidget::RunMouseEnterScript(lamp);
    // The enter script gets a third function, run without any wrapper once IsClikThread has been
    // checked.
    EXPECT_EQ(Calls(), "IsClikThread CreateScript(__object_script_2,lamp) enter");

    EXPECT_EQ(Eval("return type(__object_script_0) .. type(__object_script_1) .. type(__object_script_2)"),
              "functionfunctionfunction");

    CSceneWidget::ClearScriptCache();
    Click(10, 10);
    // After the cache is cleared, the next function is numbered 0 again.
    EXPECT_NE(Calls().find("CreateScript(__object_script_0,lamp)"), std::string::npos) << "numbering restarts";
}

TEST_F(SceneWidgetTest, ChunkTextsAsGenerated)
{
    // The chunk runs through CLua::Run; a script that ends in a comment shows where the generated text
    // continues: the line after it must be the wrong-item call, then the post event, then "end".
    Box* lamp = Add("lamp", Vector<float>(0.0f, 0.0f), Vector<float>(50.0f, 50.0f),
                    "note(debug.getinfo(1, 'S').source:gsub('\\n', '|')) -- x");
    Click(10, 10);
    // Each part of the chunk sits on its own line, so the trailing "-- x" comment ends at its line
    // and the wrong-item and post calls after it still run.
    EXPECT_EQ(Calls(), "IsClikThread SetModifyFlag(false) SetClickPos(110,60) SetScriptObject(lamp) "
                       "CreateScript(__object_script_0,lamp) pre "
                       "function __object_script_0(self)|pre_click_event()|note(debug.getinfo(1, 'S').source:gsub('\\n', "
                       "'|')) -- x|wrone_item_click()|post_click_event()|end wrone post GetModifyFlag wrong_click(110,60) "
                       "clear_cursor");
    lamp->SetLuaScript("note(debug.getinfo(1, 'S').source:gsub('\\n', '|'))", CBaseSceneObject::ScriptMouseLeave);
    CSceneWidget::RunMouseLeaveScript(lamp);
    // The leave function holds only the script between its header and end.
    EXPECT_EQ(Calls(), "IsClikThread CreateScript(__object_script_1,lamp) "
                       "function __object_script_1(self)|note(debug.getinfo(1, 'S').source:gsub('\\n', '|'))|end");
}

// A chunk that does not compile is remembered like a generated one: every click runs the scripts'
// empty function, the chunk is compiled and reported once, and only clearing the cache tries again.
TEST_F(SceneWidgetTest, ChunkThatDoesNotCompileIsRememberedOnceAndRunsTheEmptyFunction)
{
    zqtest::LogCapture log;
    // Counts how many times a substring appears in the captured log.
    const auto times = [&log](const std::string& what) {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    Box* lamp = Add("lamp", Vector<float>(0.0f, 0.0f), Vector<float>(50.0f, 50.0f), "this is not lua");
    for (int i = 0; i < 3; ++i) {
        Click(10, 10);
        EXPECT_EQ(Calls(), "IsClikThread SetModifyFlag(false) SetClickPos(110,60) SetScriptObject(lamp) "
                           "CreateScript(empty_script_function,lamp) empty GetModifyFlag wrong_click(110,60) "
                           "clear_cursor")
            << "click " << i;
    }
    // All three clicks hit the uncompilable script, yet the error is logged once.
    EXPECT_EQ(times("does not compile"), 1) << log.Text();
    EXPECT_EQ(times("[lua][3]"), 1) << log.Text();

    // Fixed, the script still runs the empty function until the cache is cleared, as a generated
    // function would run on.
    lamp->SetLuaScript("note('fixed')", CBaseSceneObject::ScriptMouseClick);
    // The failure stays cached after the fix, so the empty function still runs.
    Click(10, 10);
    EXPECT_NE(Calls().find("CreateScript(empty_script_function,lamp) empty"), std::string::npos);
    CSceneWidget::ClearScriptCache();
    Click(10, 10);
    EXPECT_NE(Calls().find("CreateScript(__object_script_0,lamp) pre fixed"), std::string::npos);
}

TEST_F(SceneWidgetTest, FreedOwnerLeavesNoEntryForANewObjectAtItsAddress)
{
    Box* lamp = Add("lamp", Vector<float>(0.0f, 0.0f), Vector<float>(50.0f, 50.0f), "note('lamp')");
    Click(10, 10);
    Calls();
    // After one click the cache includes an entry for the lamp's click script.
    const std::size_t entries = qe::CObjectScriptCache::Instance().Size();
    const CBaseSceneObject* address = lamp;
    m_Scene->RemoveObject(*lamp);
    m_Scene->UpdateTotalChildList();
    // The Lua values the calls made hold references too.
    lua_gc(m_Lua->GetLuaState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(qe::CObjectScriptCache::Instance().Size(), entries - 1);
    // No stale entry remains at the freed address, so a new object placed there does not pick up
    // the lamp's script.
    EXPECT_EQ(qe::CObjectScriptCache::Instance().Find(address, CBaseSceneObject::ScriptMouseClick), "");
}

// Front to back, skipping hidden, disabled and removed objects and members of such groups; areas
// after objects, skipped only when disabled.
TEST_F(SceneWidgetTest, HitTestOrderAndFlags)
{
    boost::intrusive_ptr<qe::CArea> rug(new qe::CArea);
    rug->SetId("rug");
    for (auto p : {Vector<float>(0, 0), Vector<float>(100, 0), Vector<float>(100, 100), Vector<float>(0, 100)})
        rug->InsertPoint(new qe::CAreaPoint(p), rug->EnumPoints() ? rug->GetPoints().back().get() : nullptr);
    m_Scene->InsertArea(rug, nullptr);
    Box* back = Add("back", Vector<float>(0, 0), Vector<float>(50, 50));
    Box* front = Add("front", Vector<float>(0, 0), Vector<float>(50, 50));
    const Vector<float> p(10, 10);
    struct Row {
        int frontFlags;
        int backFlags;
        int rugFlags;
        const char* hit;
    };
    // Columns are the flags of the front box, the back box and the area, then the expected hit.
    // Removing the front and hiding the back leaves the area, which is still hit while hidden or
    // removed and missed only when disabled.
    const Row rows[] = {
        {0, 0, 0, "front"},
        {CBaseSceneObject::ObjectFlagHidden, 0, 0, "back"},
        {CBaseSceneObject::ObjectFlagDisable, 0, 0, "back"},
        {CBaseSceneObject::ObjectFlagRemoved, CBaseSceneObject::ObjectFlagHidden, 0, "rug"},
        {CBaseSceneObject::ObjectFlagRemoved, CBaseSceneObject::ObjectFlagHidden, CBaseSceneObject::ObjectFlagHidden, "rug"},
        {CBaseSceneObject::ObjectFlagRemoved, CBaseSceneObject::ObjectFlagHidden, CBaseSceneObject::ObjectFlagRemoved, "rug"},
        {CBaseSceneObject::ObjectFlagRemoved, CBaseSceneObject::ObjectFlagHidden, CBaseSceneObject::ObjectFlagDisable, ""},
    };
    for (const Row& row : rows) {
        front->SetObjectFlags(row.frontFlags);
        back->SetObjectFlags(row.backFlags);
        rug->SetObjectFlags(row.rugFlags);
        CBaseSceneObject* hit = m_Widget->HitTest(p);
        EXPECT_EQ(hit ? hit->GetId() : "", row.hit) << row.frontFlags << "/" << row.backFlags << "/" << row.rugFlags;
    }
    // A member of a hidden group is not hit.
    front->SetObjectFlags(0);
    back->SetObjectFlags(0);
    boost::intrusive_ptr<qe::CSceneGroup> group(new qe::CSceneGroup);
    boost::intrusive_ptr<Box> member(new Box("member", Vector<float>(0, 0), Vector<float>(50, 50)));
    group->InsertChild(member, nullptr);
    member->SetParentGroup(group.get());
    // Inserted last, the group is front-most, so its member is hit first.
    m_Scene->InsertObject(group, nullptr);
    m_Scene->UpdateTotalChildList();
    EXPECT_EQ(m_Widget->HitTest(p)->GetId(), "member");
    group->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden);
    // Hiding the group skips its member, and the hit falls through to the next box.
    EXPECT_EQ(m_Widget->HitTest(p)->GetId(), "front");
}

TEST_F(SceneWidgetTest, DisabledGroupRunsNoScriptOfItsMembersAndMouseUpClicksOnlyWhileDragging)
{
    boost::intrusive_ptr<qe::CSceneGroup> group(new qe::CSceneGroup);
    group->SetId("keys");
    boost::intrusive_ptr<Box> key(new Box("key", Vector<float>(0, 0), Vector<float>(50, 50)));
    key->SetLuaScript("note('key')", CBaseSceneObject::ScriptInventoryClick);
    group->InsertChild(key, nullptr);
    key->SetParentGroup(group.get());
    group->SetObjectFlags(CBaseSceneObject::ObjectFlagDisable);
    // A disabled group blocks its member's inventory script, so no Lua call is made at all.
    m_Widget->RunIventoryClickScript(key.get());
    EXPECT_EQ(Calls(), "");

    Add("lamp", Vector<float>(0, 0), Vector<float>(50, 50), "note('lamp')");
    // Without a drag, mouse-up does not click.
    m_Widget->OnMouseUp(Vector<int>(10, 10), 0, 0, false);
    EXPECT_EQ(Calls(), "");
    qe::CCursor::Instance().SetIsDrag(true);
    m_Widget->OnMouseUp(Vector<int>(10, 10), 0, 0, false);
    EXPECT_NE(Calls().find("pre lamp wrone post"), std::string::npos);
    EXPECT_FALSE(qe::CCursor::Instance().GetIsDrag()) << "the click ends the drag";
}

TEST_F(SceneWidgetTest, HoverReachesTheLevelWhichRunsEnterAndLeave)
{
    boost::intrusive_ptr<qe::CLevel> level(new qe::CLevel);
    m_Scene->SetParentLevel(level.get());
    // Stubs for the cursor widget that hover uses, logging the cursor it sets or drops.
    ASSERT_TRUE(m_Lua->Run("cursor_lua_widget = { SetGameCursor = function(id) note('cursor ' .. id) end, "
                           "DropGameCursor = function() note('drop') end }"));
    Box* lamp = Add("lamp", Vector<float>(0, 0), Vector<float>(50, 50));
    lamp->SetLuaScript("note('in')", CBaseSceneObject::ScriptMouseEnter);
    lamp->SetLuaScript("note('out')", CBaseSceneObject::ScriptMouseLeave);
    m_Widget->OnMouseMove(Vector<int>(10, 10), 0, false);
    // Entering runs the enter script, then sets the game cursor to the object's id.
    EXPECT_EQ(Calls(), "IsClikThread CreateScript(__object_script_0,lamp) in cursor lamp");
    m_Widget->OnMouseMove(Vector<int>(200, 200), 0, false);
    // Leaving runs the leave script, then drops the cursor.
    EXPECT_EQ(Calls(), "IsClikThread CreateScript(__object_script_1,lamp) out drop");
    ASSERT_TRUE(m_Lua->Run("click_thread = true"));
    m_Widget->OnMouseMove(Vector<int>(10, 10), 0, false);
    EXPECT_EQ(Calls(), "IsClikThread cursor lamp") << "no enter script while a click thread runs";
    // Detached so the level held by this test is not left as the scene's parent.
    m_Scene->SetParentLevel(nullptr);
}

TEST_F(SceneWidgetTest, BorderCloseButtonAndInsets)
{
    zq::core::CSettings settings;
    ASSERT_TRUE(Parse(settings, "<t><scene_widget_template id=\"framed\" background=\"puff\">"
                                "<insets left=\"10\" top=\"20\" right=\"30\" bottom=\"40\"/></scene_widget_template></t>"));
    CSceneWidget::Ptr framed(new CSceneWidget("framed", true, &settings.GetFirstChild()));
    ASSERT_NE(framed->GetCloseButton(), nullptr);
    ASSERT_NE(framed->GetBackground(), nullptr);
    m_Scene->SetFlags(CScene::FlagSceneInNewWindow);
    m_Scene->SetOffset(Vector<float>(200, 100));
    framed->SetScene(m_Scene.get());
    // Scene size plus the insets: 400 + 10 + 30 = 440 wide and 300 + 20 + 40 = 360 high.
    EXPECT_EQ(framed->GetSize(), Vector<float>(440, 360));
    // The scene offset less the left and top insets: (200 - 10, 100 - 20) = (190, 80).
    EXPECT_EQ(framed->GetOffset(), Vector<float>(190, 80));
    EXPECT_EQ(framed->GetBackground()->GetSize(), Vector<float>(440, 360));
    const Vector<float> button = framed->GetCloseButton()->GetSize();
    // The button is centred across the frame's width and hangs 4 below its bottom edge.
    EXPECT_EQ(framed->GetCloseButton()->GetOffset(), Vector<float>(220 - button.x / 2, 360 - button.y + 4));

    // "Pressed" in any case closes; the parent hears "close_button_pressed" first.
    framed->OnChildAction("PrEsSeD", framed->GetCloseButton());
    EXPECT_TRUE(framed->IsDead());
    // Closing calls the scene-close hook with the scene's id, then the level-changed hook.
    EXPECT_EQ(Calls(), "OnCloseScene(hall) OnLevelChanged");
    m_Widget->OnChildAction("pressed", nullptr);
    // A widget without a close button ignores the action.
    EXPECT_FALSE(m_Widget->IsDead());

    framed->SetScene(nullptr);
    // With no scene, the size is the insets alone: 10 + 30 by 20 + 40.
    EXPECT_EQ(framed->GetSize(), Vector<float>(40, 60));
    CSceneWidget::Ptr made(dynamic_cast<CSceneWidget*>(zq::gui::WidgetFactory::Instance().CreateObject("scene_widget")));
    ASSERT_NE(made, nullptr);
    // A widget made by the factory has no close button.
    EXPECT_EQ(made->GetCloseButton(), nullptr);
}

// A close's scripts change the children the close walks: a child they take out or close is not closed,
// one they put in waits for the next call. Rows: which close, what the first close's script does,
// whether the front child was closed before the call, the calls.
TEST_F(SceneWidgetTest, ClosingChildScenesSkipsTheChildrenAnEarlierCloseTookOut)
{
    struct Row {
        const char* id;       // CloseChildSceneById's, or null for CloseChildScenes
        const char* onClose;  // run by the first close
        bool closedBefore;
        const char* calls;
    };
    const Row rows[] = {
        {nullptr, "", false,
         "OnCloseScene(a) OnLevelChanged OnCloseScene(b) OnLevelChanged OnCloseScene(a) OnLevelChanged"},
        {nullptr, "w.GetParentWidget().RemoveAllWidgets()", false, "OnCloseScene(a) OnLevelChanged"},
        {nullptr, "w.GetParentWidget().RemoveWidget(w)", false,
         "OnCloseScene(a) OnLevelChanged OnCloseScene(b) OnLevelChanged OnCloseScene(a) OnLevelChanged"},
        {nullptr, "local p = w.GetParentWidget() p.RemoveAllWidgets() p.AddWidget(qe.CSceneWidget())", false,
         "OnCloseScene(a) OnLevelChanged"},
        // A close run from the close handler closes the others; the outer close passes over them.
        {nullptr, "__cast(w.GetParentWidget(), qe.CSceneWidget).CloseChildScenes()", false,
         "OnCloseScene(a) OnCloseScene(b) OnLevelChanged OnCloseScene(a) OnLevelChanged OnLevelChanged"},
        {"a", "__cast(w.GetParentWidget(), qe.CSceneWidget).CloseChildSceneById('a')", false,
         "OnCloseScene(a) OnCloseScene(a) OnLevelChanged OnLevelChanged"},
        // A child closed before the call is not closed again either.
        {nullptr, "", true, "OnCloseScene(b) OnLevelChanged OnCloseScene(a) OnLevelChanged"},
        {"a", "", false, "OnCloseScene(a) OnLevelChanged OnCloseScene(a) OnLevelChanged"},
        {"a", "w.GetParentWidget().RemoveAllWidgets()", false, "OnCloseScene(a) OnLevelChanged"},
    };
    for (const Row& row : rows) {
        m_Widget->RemoveAllWidgets();
        // Three children, with ids a, b and a, in the order they are added.
        for (const char* id : {"a", "b", "a"}) {
            boost::intrusive_ptr<CScene> scene(new CScene);
            scene->SetId(id);
            CSceneWidget::Ptr child(new CSceneWidget);
            child->SetScene(scene.get());
            m_Widget->AddWidget(child);
        }
        if (row.closedBefore) {
            ASSERT_TRUE(m_Lua->Run("on_close = nil"));
            // Closes the front child with no handler set, then discards the calls it made.
            static_cast<CSceneWidget&>(*m_Widget->GetWidgetList().front()).CloseScene();
            Calls();
        }
        // The handler clears itself, so only the first close runs the row's script.
        ASSERT_TRUE(m_Lua->Run(std::string("on_close = function(w) on_close = nil ") + row.onClose + " end"));
        if (row.id)
            m_Widget->CloseChildSceneById(row.id);
        else
            m_Widget->CloseChildScenes();
        EXPECT_EQ(Calls(), row.calls) << (row.id ? row.id : "all") << ": " << row.onClose
                                      << (row.closedBefore ? ", one closed before" : "");
    }
}
