// The sample level "house" played by clicks through the scene widget, with the sample game's own
// data from the built game folder: its quest (from the XML; Start(true) takes the quest cache), its pictures'
// opacity masks and its level scripts. Both the XML and the cache variant run.

#include "QuestTestSupport.h"

#include "core/ScopedEnv.h"
#include "support/CurrentFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "engine/core/Application.h"
#include "engine/core/GamePack.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/luaapi/BindZQ.h"
#include "qe/LevelStart.h"
#include "qe/Quest.h"
#include "qe/QuestData.h"
#include "qe/SceneWidget.h"
#include "qe/minigames/MiniGameWidget.h"
#include "tools/zqrun/SampleGallery.h"
#include "support/SampleGame.h"

#include <filesystem>
#include <memory>

using namespace questtest;

namespace {

class HousePlayTest : public QuestTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        zq::diag::message::Supress(true);
        const std::string game = zqtest::BuiltGameFolder();
        ASSERT_TRUE(std::filesystem::exists(game + "/properties/quest.bindump"))
            << "the sample game folder " << game << " is built with the default target";
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        m_Folder = std::make_unique<zqtest::CurrentFolder>(game);
        // Fonts read in place from a pack let go of it before it closes.
        zq::core::CFontManager::DestroyInstance();
        // The pack of the game folder, not the one the fixture's textures came from.
        zq::core::CGamePack::Reopen("");
        // The game's own textures and opacity masks instead of the fixture's.
        zq::core::CTextureManager::DestroyInstance();
        zq::graphics::CTexturesAlpha::DestroyInstance();
        m_App = std::make_unique<zq::core::CApplication>();
        zq::tools::LoadSampleDeclarations(*m_App);
        m_Log = std::make_unique<zqtest::LogCapture>();
    }
    void TearDown() override
    {
        qe::CLuaThreadManager::Instance().Clear();
        m_Lua.reset();
        m_Level.reset();
        qe::CQuestData::DestroyInstance();
        m_Log.reset();
        m_App.reset();
        m_Folder.reset();
        zq::core::CFontManager::DestroyInstance();
        zq::core::CGamePack::Reopen("");
        zq::core::CTextureManager::DestroyInstance();
        // The next test loads the masks of its own pack.
        zq::graphics::CTexturesAlpha::DestroyInstance();
        qe::CSceneWidget::ClearScriptCache();
        QuestTest::TearDown();
    }

    // The level from the quest's XML, or from the quest cache.
    void Start(bool fromCache)
    {
        m_Level = LoadLevel("house", fromCache, m_Quest);
        ASSERT_NE(m_Level, nullptr);
        m_Lua = std::make_unique<zq::lua::CLua>("qe_level", false);
        zq::lua::BindZQ(*m_Lua);
        ASSERT_EQ(qe::StartLevel(m_Lua.get(), nullptr, m_Level.get(), "", nullptr, "", L"", "", false), 1);
        qe::CLuaThreadManager::Instance().SetTimer(zq::core::CTimeManager::Instance().AttachGroupTimer("level", nullptr));
    }

    std::string Eval(const std::string& code)
    {
        EXPECT_TRUE(m_Lua->Run("__out = tostring((function() " + code + "\nend)())")) << code;
        return Global(*m_Lua, "__out");
    }
    template <typename T>
    T* Object(const char* path)
    {
        return questtest::GlobalObject<T>(*m_Lua, path);
    }
    // A press at a design point on the scene widget, then a few frames of the game's update.
    void Click(int x, int y)
    {
        qe::CSceneWidget* widget = Object<qe::CSceneWidget>("quest.scene_widget");
        ASSERT_NE(widget, nullptr);
        widget->OnMouseDown(Vector<int>(x, y), 0, 0, false);
        Frames(100);
    }
    void ClickItem(const char* id)
    {
        qe::CSceneWidget* widget = Object<qe::CSceneWidget>("quest.scene_widget");
        ASSERT_NE(widget, nullptr);
        widget->RunIventoryClickScript(m_Level->FindObjectById(id, false, true));
        Frames(100);
    }
    void Frames(int ms)
    {
        for (; ms > 0; ms -= 20) {
            Run(20);
            qe::CLuaThreadManager::Instance().ManageThreads();
            qe::CEffectsList::Instance().Update();
        }
    }
    std::string Scene() { return Eval(ShownSceneScript); }
    std::string Box() { return Eval(BoxItemsScript); }
    bool Flag(const char* id, int flag) { return HasObjectFlag(*m_Level, id, flag); }
    bool IsCurrent(const char* group, const char* state) { return IsCurrentState(*m_Level, group, state); }

    zqtest::ScopedEnv m_Env;
    zqtest::TempDir m_Data;
    std::unique_ptr<zqtest::CurrentFolder> m_Folder;
    std::unique_ptr<zq::core::CApplication> m_App;
    std::unique_ptr<zqtest::LogCapture> m_Log;
    std::unique_ptr<qe::CQuest> m_Quest;
    boost::intrusive_ptr<qe::CLevel> m_Level;
    std::unique_ptr<zq::lua::CLua> m_Lua;
};

} // namespace

TEST_P(HousePlayTest, SolvedByPlay)
{
    Start(GetParam());
    EXPECT_EQ(Scene(), "hall");
    EXPECT_EQ(Eval("return quest.level_ready"), "true");

    // The chest is locked; the door opens (a cross-fade), then leads to the garden.
    Click(520, 620);
    EXPECT_EQ(Eval("return quest.messages[#quest.messages]"), "locked");
    Click(820, 380);
    Frames(400);
    EXPECT_TRUE(IsCurrent("door", "door_open"));
    Click(820, 380);
    EXPECT_EQ(Scene(), "garden");

    Click(150, 680);
    Click(700, 620);
    EXPECT_EQ(Box(), "key,shovel");
    EXPECT_TRUE(Flag("key", CBaseSceneObject::ObjectFlagRemoved));
    EXPECT_TRUE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));

    ClickItem("shovel");
    Click(300, 560);
    Frames(500);
    EXPECT_TRUE(IsCurrent("flowerbed", "flowerbed_dug"));
    EXPECT_FALSE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));
    Click(330, 560);
    EXPECT_EQ(Box(), "key,gem");

    Click(960, 700);
    EXPECT_EQ(Scene(), "hall");
    ClickItem("key");
    Click(520, 620);
    EXPECT_EQ(Eval("return quest.closeup.GetSceneId().c_str()"), "chest_closeup");
    EXPECT_EQ(Box(), "gem");

    ClickItem("gem");
    Click(120, 560);
    EXPECT_EQ(Box(), "");
    EXPECT_TRUE(IsCurrent("pedestal", "pedestal_gem"));

    vminigames::CMiniGameWidget* game = Object<vminigames::CMiniGameWidget>("quest.minigame");
    ASSERT_NE(game, nullptr);
    boost::intrusive_ptr<Ender> parent(new Ender);
    parent->Adopt(game);
    game->OnMouseDown(Vector<int>(40, 40), 0, 0, false);
    game->OnMouseDown(Vector<int>(200, 200), 0, 0, false);
    EXPECT_EQ(parent->heard, "end_game;");

    EXPECT_FALSE(m_Log->Contains("[lua][3]")) << m_Log->Text();
    EXPECT_FALSE(m_Log->Contains("Lua Error")) << m_Log->Text();
}

INSTANTIATE_TEST_SUITE_P(FromXml, HousePlayTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(FromCache, HousePlayTest, ::testing::Values(true));
