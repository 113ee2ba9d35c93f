/*
 * Loads the sample game's quest from the demo data twice, once as XML through CQuest and once
 * through the quest cache CQuestData, and checks that both give the same level "house". SetUp
 * writes the demo quest.xml as a loose file into an otherwise empty scoped pack. TearDown destroys
 * the cache singleton before the pack goes, so no test starts with a loaded cache. The test then
 * checks, on both levels, the features the sample exists to exercise.
 */
#include "QuestTestSupport.h"

#include "qe/Quest.h"
#include "qe/QuestData.h"
#include "support/KeptInputs.h"
#include "support/ScopedPack.h"
#include "support/TempDir.h"

using namespace questtest;
using qe::CLevel;
using qe::CScene;

namespace {

// The sample game's quest, as the game reads it: through the pack, from XML and from its cache.
class SampleQuestTest : public QuestTest {
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        const std::string xml = zqtest::ReadFile(zqtest::TestDataPath("../../demo/properties/quest.xml"));
        ASSERT_FALSE(xml.empty());
        m_Pack = std::make_unique<zqtest::ScopedPack>(zqtest::ScopedPack::Files{});
        m_Pack->WriteLoose("properties/quest.xml", xml);
    }
    void TearDown() override
    {
        qe::CQuestData::DestroyInstance();
        m_Pack.reset();
        QuestTest::TearDown();
    }

    std::unique_ptr<zqtest::ScopedPack> m_Pack;
};

// A missing group is marked as a failure, and a static empty group is returned in its place, so
// the chained IsCurrent and FindState calls still run without a null reference.
qe::CSceneGroup& GroupOf(CLevel& level, const char* id)
{
    auto* group = dynamic_cast<qe::CSceneGroup*>(level.FindObjectById(id, false, true));
    EXPECT_NE(group, nullptr) << id;
    static qe::CSceneGroup none;
    return group ? *group : none;
}

} // namespace

TEST_F(SampleQuestTest, XmlAndCacheGiveEqualLevels)
{
    qe::CQuest quest;
    ASSERT_TRUE(quest.Load());
    CLevel* xml = quest.GetLevelById("house");
    ASSERT_NE(xml, nullptr);
    // The cache is loaded before any level is made from it.
    qe::CQuestData::Instance().Load();
    const boost::intrusive_ptr<CLevel> cached = qe::CQuestData::Instance().CreateLevel("house");
    ASSERT_NE(cached, nullptr);
    ExpectSameLevel(*xml, *cached, true);

    // What the sample is made to exercise, on both paths.
    for (CLevel* level : {xml, cached.get()}) {
        EXPECT_FALSE(level->GetLuaScript(CLevel::ScriptLevel).empty());
        EXPECT_FALSE(level->GetLuaScript(CLevel::ScriptStart).empty());
        for (const char* id : {"hall", "garden", "chest_closeup"})
            ASSERT_NE(level->GetSceneById(id), nullptr) << id;
        EXPECT_TRUE(level->GetSceneById("chest_closeup")->ReadFlag(CScene::FlagSceneInNewWindow));
        EXPECT_TRUE(GroupOf(*level, "door").IsCurrent("door_closed"));
        EXPECT_TRUE(GroupOf(*level, "flowerbed").FindState("flowerbed_dug"));
        EXPECT_TRUE(GroupOf(*level, "key").FindState("__inv"));
        EXPECT_TRUE(GroupOf(*level, "key").FindState("__cur"));
        auto* lamp = dynamic_cast<qe::CClipObject*>(level->FindObjectById("lamp", false, false));
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(lamp->IsUsingAlpha());
        // Objects written without a colour are white (drawn), on the cache path as well.
        EXPECT_EQ(level->FindObjectById("hall_bg", false, false)->GetColor(), Color(255, 255, 255, 255));
        CBaseSceneObject* window = level->FindObjectById("hall_window", false, false);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->GetHint().empty());
        EXPECT_FALSE(window->GetLuaScript(CBaseSceneObject::ScriptMouseEnter).empty());
        EXPECT_FALSE(window->GetLuaScript(CBaseSceneObject::ScriptMouseLeave).empty());
        // A point inside the window object's shape.
        EXPECT_TRUE(window->IsContains(Vector<float>(500, 200)));
    }
}
