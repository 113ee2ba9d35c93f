// The sample game's level scripts (scripts/game_engine/quest.lua) under the real scene widget: the
// click protocol, the scheduler of script threads, the inventory and the lights-out mini-game of the
// level "house", on a level made in code.

#include "QuestTestSupport.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TimeManager.h"
#include "engine/gui/Window.h"
#include "engine/luaapi/BindZQ.h"
#include "qe/LevelStart.h"
#include "qe/SceneWidget.h"
#include "qe/minigames/MiniGameWidget.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"
#include "support/TempDir.h"

#include <memory>

using namespace questtest;
using qe::CSceneGroup;

namespace {

// A state hit by its rectangle alone (32 x 16 about its position).
class Plate : public qe::CSceneObject {
public:
    Plate(const char* id, Vector<float> pos) : m_Pos(pos) { SetId(id); }
    Vector<float> GetPos() const override { return m_Pos; }
    Vector<float> GetSize() const override { return Vector<float>(32, 16); }
    CBaseSceneObject* Clone() override { return new Plate(*this); }
    // An element of its own, as the level's pictures are saved.
    void Save(zq::misc::CXmlElement& parent, bool stateOnly) override
    {
        zq::misc::CXmlElement element(parent, "object");
        CSceneObject::Save(element, stateOnly);
    }

private:
    Vector<float> m_Pos;
};

// A game window that notes what its children report.
struct EarWindow : zq::gui::CWindow {
    void OnChildAction(const char* action, zq::gui::CWidget*) override { heard += std::string(action) + ";"; }
    std::string heard;
};

class SampleScriptsTest : public QuestTest {
protected:
    // A group with its states at the group's place; the first shown.
    static boost::intrusive_ptr<CSceneGroup> Group(const char* id, Vector<float> pos, std::initializer_list<const char*> states,
                                            const char* click, const char* inventory = "")
    {
        boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
        group->SetId(id);
        group->SetLuaScript(click, CBaseSceneObject::ScriptMouseClick);
        group->SetLuaScript(inventory, CBaseSceneObject::ScriptInventoryClick);
        CBaseSceneObject* last = nullptr;
        bool first = true;
        for (const char* state : states) {
            boost::intrusive_ptr<Plate> image(new Plate(state, pos));
            if (!first)
                image->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden);
            first = false;
            image->SetParentGroup(group.get());
            group->InsertChild(image, last);
            last = image.get();
        }
        return group;
    }

    // The garden of "house" in small: key, shovel, the flowerbed hiding the gem, the pedestal; the
    // chest.
    static boost::intrusive_ptr<qe::CLevel> MakeLevel()
    {
        boost::intrusive_ptr<qe::CLevel> level(new qe::CLevel);
        level->SetId("house");
        level->SetLuaScript("show_scene('garden')", qe::CLevel::ScriptStart);
        boost::intrusive_ptr<qe::CScene> garden(new qe::CScene);
        garden->SetId("garden");
        garden->SetSize(Vector<float>(1024, 768));
        level->InsertScene(garden, nullptr);
        CBaseSceneObject* after = nullptr;
        for (auto group : {Group("key", Vector<float>(100, 100), {"key_garden", "__inv"}, "take_item(self)", "use_item(self)"),
                           Group("shovel", Vector<float>(200, 100), {"shovel_garden", "__inv"}, "take_item(self)",
                                 "use_item(self)"),
                           Group("gem", Vector<float>(300, 300), {"gem_garden", "__inv"}, "take_item(self)", "use_item(self)"),
                           Group("flowerbed", Vector<float>(300, 300), {"flowerbed_plain", "flowerbed_dug"},
                                 "dig_flowerbed(self)"),
                           Group("pedestal", Vector<float>(500, 300), {"pedestal_empty", "pedestal_gem"}, "place_gem(self)"),
                           Group("chest", Vector<float>(700, 100), {"chest_shut"}, "open_chest(self)")}) {
            garden->InsertObject(group, after);
            after = group.get();
        }
        level->FindObjectById("gem", false, true)->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden);
        garden->UpdateTotalChildList();
        return level;
    }

    void SetUp() override
    {
        QuestTest::SetUp();
        zq::diag::message::Supress(true);
        const std::string script =
            zqtest::ReadFile(std::string(ZQ_TEST_DATA_DIR) + "/../../demo/scripts/game_engine/quest.lua");
        ASSERT_FALSE(script.empty());
        m_Pack = std::make_unique<zqtest::ScopedPack>(zqtest::ScopedPack::Files{});
        m_Pack->WriteLoose("scripts/game_engine/quest.lua", script);

        m_Level = MakeLevel();

        m_Lua = std::make_unique<zq::lua::CLua>("qe_level", false);
        zq::lua::BindZQ(*m_Lua);
        ASSERT_EQ(qe::StartLevel(m_Lua.get(), nullptr, m_Level.get(), "", nullptr, "quest.init_ran = true", L"", "",
                                 false),
                  1);
        m_Group = zq::core::CTimeManager::Instance().AttachGroupTimer("level", nullptr);
        qe::CLuaThreadManager::Instance().SetTimer(m_Group);
    }
    void TearDown() override
    {
        qe::CLuaThreadManager::Instance().Clear();
        m_Lua.reset();
        m_Level.reset();
        m_Pack.reset();
        qe::CSceneWidget::ClearScriptCache();
        QuestTest::TearDown();
    }

    // The level left and started again in the same host from a state saved as the game saves it,
    // read into the level made afresh.
    void PlayOn(const std::string& state)
    {
        zq::core::CSettings saved;
        ASSERT_TRUE(Parse(saved, state)) << state;
        m_Level = MakeLevel();
        m_Level->Load(saved.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("level")), true);
        ASSERT_EQ(qe::StartLevel(m_Lua.get(), nullptr, m_Level.get(), "", nullptr, "", L"", "", false), 1);
        qe::CLuaThreadManager::Instance().SetTimer(m_Group);
    }
    std::string SavedState()
    {
        return SavedText("Save", [this](zq::misc::CXmlElement& e) { m_Level->Save(e, true); });
    }

    std::string Eval(const std::string& code)
    {
        EXPECT_TRUE(m_Lua->Run("__out = tostring((function() " + code + "\nend)())")) << code;
        return Global(*m_Lua, "__out");
    }
    // A click at a design point through the scene widget, as the widget manager routes it.
    void Click(int x, int y)
    {
        ASSERT_TRUE(m_Lua->Run("quest.scene_widget.OnMouseDown(zq.misc.IntVector(" + std::to_string(x) + ", " +
                               std::to_string(y) + "), 0, 0, false)"));
    }
    // An inventory item clicked, as the box widget's script does.
    void ClickItem(const char* id)
    {
        ASSERT_TRUE(m_Lua->Run(std::string("local item = quest.level.FindObjectById('") + id +
                               "', false, true) quest.scene_widget.RunIventoryClickScript(item)"));
    }
    // Frames of the game's update: the thread manager, then the effects.
    void Frames(int ms)
    {
        for (; ms > 0; ms -= 20) {
            Run(20);
            qe::CLuaThreadManager::Instance().ManageThreads();
            qe::CEffectsList::Instance().Update();
        }
    }
    std::string Box()
    {
        return Eval("local ids = {} for i = 0, quest.box.EnumObjects() - 1 do "
                    "ids[#ids + 1] = quest.box.GetObject(i).Item.GetId().c_str() end return table.concat(ids, ',')");
    }
    bool Flag(const char* id, int flag)
    {
        return m_Level->FindObjectById(id, true, true)->ReadObjectFlag(static_cast<CBaseSceneObject::SceneObjectFlags>(flag));
    }

    template <typename T>
    T* Widget(const char* path)
    {
        return questtest::GlobalObject<T>(*m_Lua, path);
    }

    std::unique_ptr<zqtest::ScopedPack> m_Pack;
    boost::intrusive_ptr<qe::CLevel> m_Level;
    std::unique_ptr<zq::lua::CLua> m_Lua;
    zq::core::CGroupTimer* m_Group = nullptr;
};

} // namespace

TEST_F(SampleScriptsTest, StartShowsTheStartSceneAndDefinesTheInitScript)
{
    EXPECT_EQ(Eval("return quest.scene_widget.GetSceneId().c_str()"), "garden");
    EXPECT_EQ(Eval("return quest.init_ran"), "true");
    EXPECT_EQ(Eval("return IsClikThread()"), "false");
}

// Take the key and the shovel, dig the flowerbed (the gem shows only when the fade is over, and
// clicks are ignored meanwhile), take the gem and place it: the lights-out game ends with end_game.
TEST_F(SampleScriptsTest, LevelPlayedToTheMiniGamesEnd)
{
    zqtest::LogCapture log;
    Click(100, 100);
    Click(200, 100);
    EXPECT_EQ(Box(), "key,shovel");
    EXPECT_TRUE(Flag("key", CBaseSceneObject::ObjectFlagRemoved));
    EXPECT_EQ(Eval("return quest.wrong_clicks"), "nil") << "a taking click modifies";

    // Digging without the shovel on the cursor is a wrong click.
    Click(300, 300);
    EXPECT_EQ(Eval("return quest.wrong_clicks"), "1");

    ClickItem("shovel");
    EXPECT_EQ(qe::CCursor::Instance().GetCursorObject()->GetId(), "shovel");
    Click(300, 300);
    EXPECT_EQ(Box(), "key");
    EXPECT_EQ(Eval("return IsClikThread()"), "true") << "the dig waits for its fade";
    Click(100, 100);  // ignored while the dig runs
    EXPECT_EQ(Eval("return quest.wrong_clicks"), "1");
    EXPECT_TRUE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));
    Frames(200);
    EXPECT_TRUE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));
    Frames(300);
    EXPECT_FALSE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));
    EXPECT_EQ(Eval("return IsClikThread()"), "false");
    EXPECT_EQ(Eval("return __cast(quest.level.FindObjectById('flowerbed', false, true), 'qe.CSceneGroup').IsCurrent('flowerbed_dug')"), "true");

    Click(300, 300);
    EXPECT_EQ(Box(), "key,gem");
    ClickItem("gem");
    Click(500, 300);
    EXPECT_EQ(Box(), "key");
    EXPECT_EQ(Eval("return __cast(quest.level.FindObjectById('pedestal', false, true), 'qe.CSceneGroup').IsCurrent('pedestal_gem')"), "true");

    // The lights, through the mini-game widget's own input: the corners (0, 0) and (2, 2) put them out.
    ASSERT_EQ(Eval("return lights.Lit()"), "6");
    vminigames::CMiniGameWidget* game = Widget<vminigames::CMiniGameWidget>("quest.minigame");
    ASSERT_NE(game, nullptr);
    boost::intrusive_ptr<Ender> parent(new Ender);
    parent->Adopt(game);
    EXPECT_EQ(game->GetPreferredSize(), Vector<float>(240, 240));
    EXPECT_TRUE(game->OnMouseDown(Vector<int>(40, 40), 0, 0, false));
    EXPECT_EQ(Eval("return lights.Lit()"), "3");
    EXPECT_EQ(parent->heard, "");
    EXPECT_FALSE(game->OnMouseDown(Vector<int>(400, 40), 0, 0, false)) << "outside the lamps";
    EXPECT_TRUE(game->OnMouseDown(Vector<int>(200, 200), 0, 0, false));
    EXPECT_EQ(Eval("return lights.Lit()"), "0");
    EXPECT_EQ(parent->heard, "end_game;");
    EXPECT_EQ(game->GetGameResult(), 1.0f);
    EXPECT_FALSE(log.Contains("[lua][3]")) << log.Text();
}

// What the game calls: the level's widgets go into the given window as one root widget; the
// mini-game's end calls the function named by the start's first text in the host "main" with the
// level id and the result, and reaches the window too; closing takes the root out of the window and
// leaves the thread manager without host.
TEST_F(SampleScriptsTest, GameWindowHostsTheLevelAndHearsItsEnd)
{
    zqtest::LogCapture log;
    zq::lua::CLua main("main", false);
    ASSERT_TRUE(main.Run("ended = '' function Game_LevelEnded(id, result) ended = ended .. id .. ':' .. result end"));
    boost::intrusive_ptr<EarWindow> window(new EarWindow);
    ASSERT_EQ(qe::StartLevel(m_Lua.get(), window.get(), m_Level.get(), "Game_LevelEnded", nullptr, "", L"", "", false), 1);
    const zq::gui::CBaseWidget::WidgetPtr root = window->GetWidget("quest_root");
    ASSERT_NE(root, nullptr);
    for (const char* id : {"game_cursor", "back_arrow"})
        EXPECT_NE(root->GetWidget(id), nullptr) << id;
    EXPECT_EQ(Eval("return quest.scene_widget.GetParentWidget().GetId().c_str()"), "quest_root");
    EXPECT_EQ(qe::CLuaThreadManager::Instance().GetLua(), m_Lua.get());

    ASSERT_TRUE(m_Lua->Run("quest.StartLights()"));
    vminigames::CMiniGameWidget* game = Widget<vminigames::CMiniGameWidget>("quest.minigame");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetParentWidget(), root.get());
    game->OnMouseDown(Vector<int>(40, 40), 0, 0, false);
    EXPECT_EQ(Global(main, "ended"), "");
    game->OnMouseDown(Vector<int>(200, 200), 0, 0, false);
    EXPECT_EQ(Global(main, "ended"), "house:1");
    EXPECT_EQ(window->heard, "end_game;");

    EXPECT_TRUE(qe::OnClose(m_Lua.get()));
    window->Update();
    EXPECT_EQ(window->GetWidget("quest_root"), nullptr);
    EXPECT_EQ(qe::CLuaThreadManager::Instance().GetLua(), nullptr);
    EXPECT_FALSE(log.Contains("[lua][3]")) << log.Text();
}

// Left and started again from the level's saved state: the items taken and not used up are back in
// the box, a chest once unlocked opens without its key, and a flowerbed dug while the level was
// left before its gem showed shows the gem.
TEST_F(SampleScriptsTest, PlayedOnFromItsSavedState)
{
    zqtest::LogCapture log;
    Click(100, 100);
    Click(200, 100);
    const std::string taken = SavedState();
    ClickItem("key");
    Click(700, 100);
    EXPECT_EQ(Box(), "shovel");
    ClickItem("shovel");
    Click(300, 300);
    Frames(100);
    ASSERT_TRUE(Flag("gem", CBaseSceneObject::ObjectFlagHidden)) << "left before the gem shows";
    const std::string dug = SavedState();

    PlayOn(taken);
    EXPECT_EQ(Box(), "key,shovel");
    Click(700, 100);
    EXPECT_EQ(Eval("return quest.messages[#quest.messages]"), "locked");

    PlayOn(dug);
    EXPECT_EQ(Box(), "");
    EXPECT_TRUE(m_Level->FindObjectById("chest", false, true)->ReadObjectFlag(CBaseSceneObject::ObjectFlagDoNotNeed));
    Click(700, 100);
    EXPECT_EQ(Eval("return #quest.messages"), "0") << "not locked";
    EXPECT_FALSE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));
    Click(300, 300);
    EXPECT_EQ(Box(), "gem");
    EXPECT_FALSE(log.Contains("[lua][3]")) << log.Text();
    EXPECT_FALSE(log.Contains("[quest]")) << log.Text();
}
