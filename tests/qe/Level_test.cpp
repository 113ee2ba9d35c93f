/*
 * Builds a two-scene level from XML and checks how it tracks the focused object, finds and removes
 * objects, ends fades when destroyed, saves and restores its state, and runs its Lua scripts. The
 * fixture swaps the level's object script runner for NoteScript, which appends each (id, kind) it
 * is asked to run to g_Scripts, and puts the previous runner back in TearDown. LoadLevel parses a
 * quest from text and returns its first level, which outlives the quest through the intrusive
 * pointer. Tests that watch cursor calls or level scripts make a Lua state named "qe_level", where
 * the level makes those calls.
 */
#include "QuestTestSupport.h"

#include "engine/lua/Lua.h"
#include "qe/AlphaEffect.h"
#include "qe/Quest.h"
#include "support/LogCapture.h"

#include <lua.hpp>

#include <functional>

using namespace questtest;
using qe::CLevel;
using qe::CScene;

namespace {

// Two scenes; the hall holds a lamp, a door group (closed current, open hidden) and a rug area.
const char kLevel[] =
    "<Quest><level id=\"house\" s1=\"level()\" s2=\"start()\" sound1=\"box\" sound2=\"open\">"
    "<scene id=\"hall\" size=\"800 600\"><objects>"
    "<object type=\"image\" id=\"lamp\" hint=\"a lamp\" image_id=\"puff\" offset=\"100 100\" size=\"16 8\"/>"
    "<group id=\"door\" hint=\"the door\">"
    "<object type=\"image\" id=\"closed\" image_id=\"puff\" offset=\"300 200\" size=\"32 16\"/>"
    "<object type=\"image\" id=\"open\" object_flags=\"2\" hint=\"open door\" image_id=\"puff\" offset=\"300 200\"/>"
    "</group></objects>"
    "<areas><area id=\"rug\" hint=\"a rug\"><point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"10 10\"/>"
    "</area></areas></scene>"
    "<scene id=\"garden\"><objects><object type=\"image\" id=\"lamp\" image_id=\"puff\"/></objects></scene>"
    "</level></Quest>";

// Records the cursor calls the level makes in "qe_level".
const char kCursorScript[] =
    "quest = {}\n"
    "calls = ''\n"
    "cursor_lua_widget = {}\n"
    "function cursor_lua_widget.SetGameCursor(id) calls = calls .. 'set:' .. id .. ';' end\n"
    "function cursor_lua_widget.DropGameCursor() calls = calls .. 'drop;' end\n";

// Every (object id, script kind) passed to the runner, in call order; cleared in SetUp.
std::vector<std::pair<std::string, int>> g_Scripts;

// Records in place of running, so tests can compare the exact sequence of enter and leave scripts.
void NoteScript(CBaseSceneObject* object, int kind)
{
    g_Scripts.emplace_back(object->GetId(), kind);
}

class LevelTest : public QuestTest {
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        // Cleared before the runner is installed, so each test sees only its own calls.
        g_Scripts.clear();
        // SetObjectScriptRunner returns the runner it replaces; TearDown installs it again.
        m_Runner = CLevel::SetObjectScriptRunner(NoteScript);
        m_Level = LoadLevel(kLevel);
    }
    void TearDown() override
    {
        CLevel::SetObjectScriptRunner(m_Runner);
        m_Level.reset();
        QuestTest::TearDown();
    }

    static boost::intrusive_ptr<CLevel> LoadLevel(const std::string& xml)
    {
        zq::core::CSettings settings;
        // A parse failure is recorded, but LoadFrom still runs on whatever was parsed.
        EXPECT_TRUE(Parse(settings, xml));
        qe::CQuest quest;
        quest.LoadFrom(settings);
        EXPECT_EQ(quest.EnumLevels(), 1u);
        // Null when the quest holds no level; otherwise the level outlives the local quest through
        // the returned pointer.
        return quest.GetLevels().empty() ? nullptr : quest.GetLevels().front();
    }

    // With true as the first flag the search also returns objects flagged removed, as the search
    // test shows; group members and areas are found as well.
    CBaseSceneObject* Find(const char* id) { return m_Level->FindObjectById(id, true, true); }

    boost::intrusive_ptr<CLevel> m_Level;
    CLevel::ObjectScriptRunner m_Runner = nullptr;
};

} // namespace

TEST_F(LevelTest, FocusRunsEnterAndLeaveScriptsAndSetsTheCursor)
{
    // The level sends its cursor calls to the state of this name, so the script's calls string
    // records them.
    zq::lua::CLua lua("qe_level", false);
    ASSERT_TRUE(lua.Run(kCursorScript));
    CBaseSceneObject* lamp = Find("lamp");
    CBaseSceneObject* open = Find("open");
    CBaseSceneObject* closed = Find("closed");

    m_Level->UpdateFocusedObject(lamp);
    // A second focus on the same object runs no script and sets no cursor: lamp appears once in
    // each record below.
    m_Level->UpdateFocusedObject(lamp);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"a lamp");
    m_Level->UpdateFocusedObject(closed);
    // A member without a hint shows its group's; the cursor is named after the group.
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"the door");
    // Moving between states of one group still runs leave and enter and sets the group's cursor
    // again.
    m_Level->UpdateFocusedObject(open);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"open door");
    // A null focus runs the leave script, empties the hint and drops the cursor.
    m_Level->UpdateFocusedObject(nullptr);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"");
    EXPECT_EQ(m_Level->GetFocusedObject(), nullptr);

    const std::vector<std::pair<std::string, int>> expected = {
        {"lamp", CBaseSceneObject::ScriptMouseEnter},   {"lamp", CBaseSceneObject::ScriptMouseLeave},
        {"closed", CBaseSceneObject::ScriptMouseEnter}, {"closed", CBaseSceneObject::ScriptMouseLeave},
        {"open", CBaseSceneObject::ScriptMouseEnter},   {"open", CBaseSceneObject::ScriptMouseLeave}};
    EXPECT_EQ(g_Scripts, expected);
    // Three set calls, not four, because the repeated lamp focus made none; both door states set
    // "door".
    EXPECT_EQ(Global(lua, "calls"), "set:lamp;set:door;set:door;drop;");

    // Scripts run from here on are not checked; the list was compared above.
    m_Level->UpdateFocusedObject(lamp);
    lamp->SetHint("an old lamp");
    // UpdateHint on an object other than the focused one leaves the shown hint alone.
    m_Level->UpdateHint(open);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"a lamp");
    // On the focused object it reads the hint anew.
    m_Level->UpdateHint(lamp);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"an old lamp");
}

TEST_F(LevelTest, RemovingTheFocusedObjectAnyWayDropsTheFocus)
{
    CScene* hall = nullptr;
    struct Case {
        const char* focus;
        const char* scene;
        std::function<void()> remove;
    };
    // Each case takes the focus away by a different path: its group removed by id through the
    // level, an area removed, an object removed from its scene, and the whole scene holding it
    // removed.
    const Case cases[] = {
        {"open", "hall", [&] { m_Level->RemoveObject("door"); }},
        {"rug", "hall", [&] { hall->RemoveArea(*hall->IsContentArea("rug")); }},
        {"lamp", "hall", [&] { hall->RemoveObject(*hall->IsContentObject("lamp")); }},
        {"lamp", "garden", [&] { m_Level->RemoveScene(*m_Level->GetSceneById("garden")); }},
    };
    for (const Case& c : cases) {
        // A new level each time, since every case removes part of it; hall is set before the
        // lambda that reads it runs.
        m_Level = LoadLevel(kLevel);
        hall = m_Level->GetSceneById("hall");
        CScene* scene = m_Level->GetSceneById(c.scene);
        // lamp is in both scenes, so the named scene is asked first to get the garden's lamp in
        // the last case; ids it returns nothing for go to the level-wide Find.
        CBaseSceneObject* focus = scene->IsContentObject(c.focus) ? scene->IsContentObject(c.focus) : Find(c.focus);
        ASSERT_NE(focus, nullptr) << c.focus;
        m_Level->UpdateFocusedObject(focus);
        c.remove();
        EXPECT_EQ(m_Level->GetFocusedObject(), nullptr) << c.focus;
        EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"") << c.focus;
        // The leave script of a dropped focus never runs on a freed object.
        m_Level->UpdateFocusedObject(nullptr);
    }
}

TEST_F(LevelTest, SearchesAndRemovalByIdAcrossScenes)
{
    CBaseSceneObject* gardenLamp = m_Level->GetSceneById("garden")->IsContentObject("lamp");
    CBaseSceneObject* open = Find("open");
    // With open flagged removed, the first flag decides whether the search returns it.
    open->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
    EXPECT_EQ(m_Level->FindObjectById("open", true, false), open);
    EXPECT_EQ(m_Level->FindObjectById("open", false, true), nullptr);
    // Areas are found with both flags false.
    EXPECT_EQ(m_Level->FindObjectById("rug", false, false), Find("rug"));
    Find("lamp")->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
    // With the hall's lamp flagged removed and the first flag false, the garden's lamp is the
    // match.
    EXPECT_EQ(m_Level->FindObjectById("lamp", false, false), gardenLamp);

    // The later scene's lamp goes.
    m_Level->RemoveObject("lamp");
    EXPECT_EQ(m_Level->GetSceneById("garden")->EnumObjects(), 0u);
    EXPECT_NE(m_Level->GetSceneById("hall")->IsContentObject("lamp"), nullptr);
    m_Level->RemoveObject("door");
    EXPECT_EQ(m_Level->GetSceneById("hall")->EnumChilds(), 1u);

    // The level has sound1 and sound2 and scripts s1 and s2; index 2 is past both, so GetSound
    // gives an empty string and the script set at 2 does not come back.
    EXPECT_EQ(m_Level->GetSound(CLevel::SoundOpenScene), "open");
    EXPECT_EQ(m_Level->GetSound(2), "");
    m_Level->SetLuaScript("x", 2);
    EXPECT_EQ(m_Level->GetLuaScript(2), "");
    EXPECT_EQ(m_Level->GetLuaScript(CLevel::ScriptStart), "start()");
}

TEST_F(LevelTest, DestroyingALevelEndsOnlyTheFadesOfItsOwnObjects)
{
    // The clone's scenes point back to the clone, not to m_Level.
    boost::intrusive_ptr<CLevel> clone(m_Level->Clone());
    ASSERT_EQ(clone->EnumScenes(), 2u);
    EXPECT_EQ(clone->GetScenes().front()->GetParentLevel(), clone.get());
    ExpectSameLevel(*m_Level, *clone, false);

    auto* door = static_cast<qe::CSceneGroup*>(m_Level->FindObjectById("door", false, false));
    // Switching the door over 500 starts fades on its states in m_Level.
    door->SetCurrent("open", false, 500.0f, nullptr);
    auto* cloneLamp = clone->FindObjectById("lamp", false, false);
    qe::CEffectsList::Instance().AddEffect(new qe::CAlphaEffect(cloneLamp, false, false, 500.0f, nullptr));
    Run(100);
    qe::CEffectsList::Instance().Update();
    // 3 effects, less the one added for the lamp, leaves 2 from the door's switch.
    ASSERT_EQ(qe::CEffectsList::Instance().GetCount(), 3u);

    // Keeps the clone's lamp alive past its level, so its alpha can still be read.
    const boost::intrusive_ptr<CBaseSceneObject> keptLamp(cloneLamp);
    clone.reset();
    // Destroying the clone ends only the lamp's fade, which leaves alpha factor -1, while the
    // door's fades in m_Level run on.
    EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 2u);
    EXPECT_EQ(keptLamp->GetAlphaFactor(), -1.0f);
    EXPECT_GT(door->GetStateById("open")->GetAlphaFactor(), 0.0f);

    // closed is held the same way before m_Level goes, and its fade ends with it.
    const boost::intrusive_ptr<CBaseSceneObject> closed(door->GetStateById("closed"));
    m_Level.reset();
    EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 0u);
    EXPECT_EQ(closed->GetAlphaFactor(), -1.0f);
}

TEST_F(LevelTest, StateOnlyLoadPutsTheSavedStateBackByIdWithoutDuplicates)
{
    zqtest::LogCapture log;
    // The game's save: the level's state alone, read into the level as the quest builds it.
    auto* door = static_cast<qe::CSceneGroup*>(Find("door"));
    // A duration of 0, so the switch is complete before the save.
    door->SetCurrent("open", false, 0.0f, nullptr);
    Find("lamp")->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
    Find("lamp")->SetColor(Color(255, 255, 0, 0));
    Find("rug")->SetHint("a moved rug");
    m_Level->GetSceneById("garden")->SetFlags(CScene::FlagMainScene);
    // Saved with stateOnly true: no texture id appears, as checked next.
    const std::string state = SavedText("save", [&](zq::misc::CXmlElement& e) { m_Level->Save(e, true); });
    EXPECT_EQ(state.find("image_id"), std::string::npos) << state;

    zq::core::CSettings saved;
    ASSERT_TRUE(Parse(saved, state)) << state;
    zq::core::CSettingsGroup* element = saved.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("level"));
    // A level just built from kLevel receives the state, as at the start of a game.
    boost::intrusive_ptr<CLevel> fresh = LoadLevel(kLevel);
    // Read twice: the second time changes nothing either.
    for (int i = 0; i < 2; ++i) {
        // True: every saved id exists in this level.
        EXPECT_TRUE(fresh->Load(element, true));
        ExpectSameLevel(*m_Level, *fresh, false);
        EXPECT_EQ(fresh->EnumScenes(), 2u);
        // Two objects and three children after each read: loading never adds a second copy of what
        // it puts back.
        EXPECT_EQ(fresh->GetSceneById("hall")->EnumObjects(), 2u);
        EXPECT_EQ(fresh->GetSceneById("hall")->EnumChilds(), 3u);
        EXPECT_TRUE(static_cast<qe::CSceneGroup*>(fresh->FindObjectById("door", false, true))->IsCurrent("open"));
    }
    // No [quest] line at all: nothing was skipped.
    EXPECT_FALSE(log.Contains("[quest]")) << log.Text();
}

// Saved elements the level does not have are skipped, one log line each, and the rest is put back;
// the state of another level is not put back at all.
TEST_F(LevelTest, StateOnlyLoadSkipsWhatTheLevelLacks)
{
    zqtest::LogCapture log;
    zq::core::CSettings saved;
    ASSERT_TRUE(Parse(saved, "<Save><level id=\"house\"><scene id=\"cellar\" flags=\"1\"/>"
                             "<scene id=\"hall\" flags=\"2\"><objects>"
                             "<object id=\"vase\" object_flags=\"4\"/>"
                             "<object id=\"lamp\" object_flags=\"4\" hint=\"gone\" type=\"image\"/>"
                             "<group id=\"door\"><object id=\"ajar\"/><object id=\"open\" type=\"image\"/></group>"
                             "</objects><areas><area id=\"mat\"/><area id=\"rug\" object_flags=\"1\" hint=\"rolled\"/>"
                             "</areas></scene></level>"
                             "<level id=\"cellar\"><scene id=\"garden\" flags=\"1\"/></level></Save>"));
    zq::core::CSettingsGroup* house = saved.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("level"));
    // False, because the save names a scene, an object, a group state and an area the level lacks;
    // everything else in it is still applied.
    EXPECT_FALSE(m_Level->Load(house, true));
    EXPECT_EQ(m_Level->GetSceneById("hall")->GetFlags(), 2);
    // object_flags 4 in the save is what raises ObjectFlagRemoved here.
    EXPECT_TRUE(Find("lamp")->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved));
    EXPECT_EQ(Find("lamp")->GetHint(), "gone");
    EXPECT_TRUE(static_cast<qe::CSceneGroup*>(Find("door"))->IsCurrent("open"));
    EXPECT_EQ(Find("rug")->GetObjectFlags(), 1);
    EXPECT_EQ(Find("rug")->GetHint(), "rolled");
    // The unknown scene, object and area are not created.
    EXPECT_EQ(m_Level->EnumScenes(), 2u);
    EXPECT_EQ(m_Level->GetSceneById("hall")->EnumObjects(), 2u);
    EXPECT_EQ(m_Level->GetSceneById("hall")->EnumAreas(), 1u);
    for (const char* skipped : {"level \"house\": no scene \"cellar\"", "scene \"hall\": no object \"vase\"",
                                "group \"door\": no state \"ajar\"", "scene \"hall\": no area \"mat\""})
        EXPECT_TRUE(log.Contains(skipped)) << skipped << "\n" << log.Text();

    // The second saved level has another id, so none of it is applied, not even the garden flags.
    zq::core::CSettingsGroup* cellar = house->GetNextSiblingRef();
    ASSERT_NE(cellar, nullptr);
    EXPECT_FALSE(m_Level->Load(cellar, true));
    EXPECT_EQ(m_Level->GetSceneById("garden")->GetFlags(), 0);
    EXPECT_TRUE(log.Contains("the saved state of level \"cellar\" is not put back")) << log.Text();
}

// A save holding ever so many ids the level lacks names the first few and counts the rest: the log
// does not grow with the save.
TEST_F(LevelTest, StateOnlyLoadNamesAFewSkippedIdsAndCountsTheRest)
{
    std::string state = "<Save><level id=\"house\"><scene id=\"hall\"><objects>";
    for (int i = 0; i < 20000; ++i)
        state += "<object id=\"vase" + std::to_string(i) + "\"/>";
    state += "<object id=\"lamp\" object_flags=\"4\" hint=\"gone\"/></objects></scene>";
    for (int i = 0; i < 3; ++i)
        state += "<scene id=\"cellar" + std::to_string(i) + "\"/>";
    state += "</level></Save>";
    zq::core::CSettings saved;
    ASSERT_TRUE(Parse(saved, state));
    zqtest::LogCapture log;
    // The lamp comes after 20000 unknown objects and is still applied.
    m_Level->Load(saved.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("level")), true);
    EXPECT_TRUE(Find("lamp")->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved));
    const std::string text = log.Text();
    // The whole log stays under 2000 characters however many ids are skipped.
    EXPECT_LT(text.size(), 2000u) << text.substr(0, 2000);
    // Five ids are named, vase0 to vase4; 20000 objects and 3 scenes make 20003 skipped, and 20003
    // - 5 = 19998 are only counted.
    for (const char* logged : {"no object \"vase0\"", "no object \"vase4\"",
                               "level \"house\": 19998 more saved elements the level lacks skipped (20003 in all)"})
        EXPECT_NE(text.find(logged), std::string::npos) << logged << "\n" << text.substr(0, 2000);
    EXPECT_EQ(text.find("vase5"), std::string::npos);
}

// Load with the state answers whether the level could use it whole, so that its caller keeps aside
// a save made for other ids (a level whose ids were renamed since) before saving over it. A state
// that leaves some of the level's scenes or objects out is whole: the level grew them since.
TEST_F(LevelTest, StateOnlyLoadAnswersWhetherTheStateFitsTheLevel)
{
    // whole is true when every saved id is found, even where the level has scenes or objects the
    // save leaves out; a level element with no id counts as this level.
    const struct {
        const char* what;
        const char* level;
        bool whole;
        const char* logged;
    } cases[] = {
        {"every id the level's", "<level id=\"house\"><scene id=\"hall\"><objects><object id=\"lamp\"/>"
         "<group id=\"door\"><object id=\"closed\"/></group></objects><areas><area id=\"rug\"/></areas></scene>"
         "<scene id=\"garden\"/></level>", true, nullptr},
        {"one scene of two, no id", "<level><scene id=\"garden\" flags=\"1\"/></level>", true, nullptr},
        {"an object it lacks", "<level id=\"house\"><scene id=\"hall\"><objects><object id=\"vase\"/></objects>"
         "</scene></level>", false, "no object \"vase\""},
        {"a group state it lacks", "<level id=\"house\"><scene id=\"hall\"><objects><group id=\"door\">"
         "<object id=\"ajar\"/></group></objects></scene></level>", false, "no state \"ajar\""},
        {"an area it lacks", "<level id=\"house\"><scene id=\"hall\"><areas><area id=\"mat\"/></areas></scene>"
         "</level>", false, "no area \"mat\""},
        {"scenes renamed", "<level id=\"house\"><scene id=\"hall2\" flags=\"1\"/><scene id=\"garden2\"/></level>",
         false, "level \"house\": the saved state puts back none of its scenes"},
        {"no scene", "<level id=\"house\"><objects/></level>", false,
         "level \"house\": the saved state puts back none of its scenes"},
        {"another level's", "<level id=\"cellar\"><scene id=\"hall\"/></level>", false,
         "the saved state of level \"cellar\" is not put back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        zq::core::CSettings saved;
        ASSERT_TRUE(Parse(saved, std::string("<Save>") + c.level + "</Save>"));
        // A new level per case, so what one case applies does not carry into the next.
        boost::intrusive_ptr<CLevel> level = LoadLevel(kLevel);
        EXPECT_EQ(level->Load(saved.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("level")), true),
                  c.whole);
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        else
            EXPECT_FALSE(log.Contains("[quest]")) << log.Text();
    }
    // A null element answers false.
    EXPECT_FALSE(m_Level->Load(nullptr, true));
}

TEST_F(LevelTest, LevelScriptsDefineTheBoxTakeFunction)
{
    zq::lua::CLua lua("qe_level", false);
    // level() and start() are the calls held in s1 and s2.
    ASSERT_TRUE(lua.Run("quest = {} ran = '' function level() ran = ran .. 'L' end function start() ran = ran .. 'S' end"));
    m_Level->RunLevelScript();
    m_Level->RunStartLevelScript();
    EXPECT_EQ(Global(lua, "ran"), "LS");
    // With the level script emptied, RunLevelScript calls nothing and ran stays "LS".
    m_Level->SetLuaScript("", CLevel::ScriptLevel);
    m_Level->RunLevelScript();
    EXPECT_EQ(Global(lua, "ran"), "LS");
}

TEST_F(LevelTest, QuestSavesAndLoadsEveryOrder)
{
    qe::CQuest quest;
    quest.InsertLevel(m_Level, nullptr);
    boost::intrusive_ptr<CLevel> second(new CLevel);
    second->SetId("cellar");
    // Inserted with m_Level as the second argument, cellar comes back after house.
    quest.InsertLevel(second, m_Level.get());
    // Editor selection is not saved: the text holds no editor_flags="1" and the loaded object is
    // not selected.
    m_Level->GetSceneById("hall")->GetObjects().front()->RaiseFlag(CBaseSceneObject::FlagSelected);
    const std::string text = quest.SaveText();
    // rfind from position 0 can only match at the start: the text opens with the declaration, then
    // the Quest element.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quest", 0), 0u) << text;
    EXPECT_EQ(text.find("editor_flags=\"1\""), std::string::npos);

    zq::core::CSettings settings;
    // The saved text already carries its declaration, so it parses without WithDeclaration.
    ASSERT_TRUE(settings.ParseXml(text));
    qe::CQuest loaded;
    loaded.LoadFrom(settings);
    ASSERT_EQ(loaded.EnumLevels(), 2u);
    EXPECT_EQ(loaded.GetLevels().back()->GetId(), "cellar");
    EXPECT_EQ(loaded.GetLevelById("cellar"), loaded.GetLevels().back().get());
    ExpectSameLevel(*m_Level, *loaded.GetLevels().front(), false);
    EXPECT_EQ(loaded.GetLevels().front()->GetSound(CLevel::SoundMovingToABox), "box");
    EXPECT_FALSE(loaded.GetLevels().front()->GetSceneById("hall")->GetObjects().front()->IsSelected());
}
