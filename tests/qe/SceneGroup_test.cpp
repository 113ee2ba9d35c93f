/*
 * Exercises CSceneGroup: switching the current member with cross-fades held in the global effects
 * list, lookups, insertion order, update fan-out, and saving, loading and cloning with members.
 * The fixture builds a group of two MarkObject members in which b is hidden, so a is the current
 * state. Run advances the clock, and CEffectsList::Instance().Update then applies the fades to the
 * members' alpha factors. Draw clears each member's recorded draws before drawing the group, so
 * every check sees a single frame.
 */
#include "QuestTestSupport.h"

#include "qe/ClipObject.h"
#include "qe/SceneGroup.h"

using namespace questtest;
using qe::CSceneGroup;

namespace {

class SceneGroupTest : public QuestTest {
protected:
    // Members a (current) and b (hidden), first to last.
    void SetUp() override
    {
        QuestTest::SetUp();
        m_Group = new CSceneGroup;
        m_A = new MarkObject("a", Vector<float>(10.0f, 0.0f));
        m_B = new MarkObject("b", Vector<float>(30.0f, 20.0f));
        m_B->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
        // A null position puts the child at the front, so inserting b and then a leaves a first.
        m_Group->InsertChild(m_B, nullptr);
        m_Group->InsertChild(m_A, nullptr);
        m_A->SetParentGroup(m_Group.get());
        m_B->SetParentGroup(m_Group.get());
    }

    // Clearing first makes the draw counts below refer to this one frame alone.
    void Draw()
    {
        m_A->draws.clear();
        m_B->draws.clear();
        m_Group->DrawGame(m_Renderer.get());
    }

    boost::intrusive_ptr<CSceneGroup> m_Group;
    boost::intrusive_ptr<MarkObject> m_A;
    boost::intrusive_ptr<MarkObject> m_B;
};

bool Hidden(const CBaseSceneObject& o)
{
    return o.ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden);
}

} // namespace

TEST_F(SceneGroupTest, StatesCrossFadeOnTheGroupClock)
{
    EXPECT_EQ(m_Group->GetFirstVisibleState(), "a");
    EXPECT_TRUE(m_Group->IsCurrent("a"));
    EXPECT_FALSE(m_Group->IsCurrent("b"));

    // The hidden flags swap at once, while two effects are queued: a fade-out for a and a fade-in
    // for b.
    m_Group->SetCurrent("b", false, 500.0f, nullptr);
    EXPECT_TRUE(Hidden(*m_A));
    EXPECT_FALSE(Hidden(*m_B));
    EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 2u);

    // 250 of 500 ms puts both fades at 0.5; drawn alpha is 0.5 * 255 = 127.5, which becomes 127.
    Run(250);
    qe::CEffectsList::Instance().Update();
    EXPECT_FLOAT_EQ(m_B->GetAlphaFactor(), 0.5f);
    EXPECT_FLOAT_EQ(m_A->GetAlphaFactor(), 0.5f);
    // Both are drawn while they fade, at half alpha; a is hidden but still fading.
    Draw();
    ASSERT_EQ(m_A->draws.size(), 1u);
    ASSERT_EQ(m_B->draws.size(), 1u);
    EXPECT_EQ(m_A->draws[0].a, 127);
    EXPECT_EQ(m_B->draws[0].a, 127);

    // At 510 ms both fades are over and leave the list; the factor returns to -1 (unset), so b
    // draws at its own alpha of 255 and the hidden a is not drawn.
    Run(260);
    qe::CEffectsList::Instance().Update();
    EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 0u);
    EXPECT_EQ(m_A->GetAlphaFactor(), -1.0f);
    EXPECT_EQ(m_B->GetAlphaFactor(), -1.0f);
    Draw();
    EXPECT_TRUE(m_A->draws.empty());
    ASSERT_EQ(m_B->draws.size(), 1u);
    EXPECT_EQ(m_B->draws[0].a, 255);
}

TEST_F(SceneGroupTest, OnlyTheFirstFadeMadeHolds)
{
    // Last to first: b's fade-in is made first and holds; a's fade-out does not.
    m_Group->SetCurrent("b", true, 500.0f, nullptr);
    Run(250);
    qe::CEffectsList::Instance().Update();
    // Halfway through, b already reads 1.0 while a reads 0.5.
    EXPECT_FLOAT_EQ(m_B->GetAlphaFactor(), 1.0f);
    EXPECT_FLOAT_EQ(m_A->GetAlphaFactor(), 0.5f);
}

TEST_F(SceneGroupTest, ShortDurationsSwitchAtOnce)
{
    // A duration this short queues no effect and swaps the flags at once.
    m_Group->SetCurrent("b", true, 0.01f, nullptr);
    EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 0u);
    EXPECT_TRUE(Hidden(*m_A));
    EXPECT_FALSE(Hidden(*m_B));

    // Numbers count from 1 in child order, so 1 selects a and makes it the first visible state.
    m_Group->SetCurrentByNumber(1);
    EXPECT_EQ(m_Group->GetFirstVisibleState(), "a");
    EXPECT_EQ(m_Group->GetPos(), Vector<float>(10.0f, 0.0f));
    // 3 is past both members, which leaves none visible and an empty state name.
    m_Group->SetCurrentByNumber(3);
    EXPECT_EQ(m_Group->GetFirstVisibleState(), "");
    // Nothing current: the mean of every member.
    EXPECT_EQ(m_Group->GetPos(), Vector<float>(20.0f, 10.0f));
    // With no members at all, the position is the origin.
    EXPECT_EQ(CSceneGroup().GetPos(), Vector<float>(0.0f, 0.0f));
}

TEST_F(SceneGroupTest, LookupsInsertionAndUpdateOrder)
{
    // Lookups return the raw member pointer, or null for an unknown id.
    EXPECT_EQ(m_Group->GetStateById("b"), m_B.get());
    EXPECT_EQ(m_Group->GetStateById("c"), nullptr);
    EXPECT_TRUE(m_Group->FindState("a"));
    boost::intrusive_ptr<MarkObject> c(new MarkObject("c"));
    // A non-null position inserts after that child, giving a, c, b.
    m_Group->InsertChild(c, m_A.get());
    std::vector<std::string> order;
    for (const auto& child : m_Group->GetChilds())
        order.push_back(child->GetId());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
    // Inserting c a second time and removing it once leaves only the two original members.
    m_Group->InsertChild(c, nullptr);
    m_Group->RemoveChild(*c);
    EXPECT_EQ(m_Group->EnumChilds(), 2u);
    // One Update of the group reaches each member exactly once.
    m_Group->Update();
    EXPECT_EQ(m_A->updates, 1);
    EXPECT_EQ(m_B->updates, 1);
}

TEST_F(SceneGroupTest, SavedGroupLoadsAndClonesWithItsMembers)
{
    CSceneGroup group;
    group.SetId("door");
    group.SetHint("a door");
    auto open = Image("open");
    open->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    group.InsertChild(open, nullptr);
    // Inserted at the front, closed comes before open, and the loaded order keeps it that way.
    group.InsertChild(Image("closed"), nullptr);
    const std::string xml = SavedText("objects", [&](zq::misc::CXmlElement& e) { group.Save(e, false); });

    zq::core::CSettings settings;
    ASSERT_TRUE(Parse(settings, xml)) << xml;
    // A member of another type is skipped, and so is a group inside the group.
    CSceneGroup loaded;
    // SavedText wraps the group in an "objects" root, so the group is that root's "group" child.
    loaded.Load(settings.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("group")), false);
    EXPECT_EQ(loaded.GetId(), "door");
    EXPECT_EQ(loaded.GetHint(), "a door");
    ASSERT_EQ(loaded.EnumChilds(), 2u);
    EXPECT_EQ(loaded.GetChilds().front()->GetId(), "closed");
    // The hidden flag of open survives the round trip.
    EXPECT_TRUE(Hidden(*loaded.GetChilds().back()));
    // Load sets each member's parent to the group that loaded it.
    for (const auto& child : loaded.GetChilds())
        EXPECT_EQ(child->GetParentGroup(), &loaded);

    // The clone holds new member objects, not shared ones, each parented to the clone.
    boost::intrusive_ptr<CBaseSceneObject> copy(loaded.Clone());
    auto& clone = static_cast<CSceneGroup&>(*copy);
    ASSERT_EQ(clone.EnumChilds(), 2u);
    EXPECT_NE(clone.GetChilds().front(), loaded.GetChilds().front());
    EXPECT_EQ(clone.GetChilds().front()->GetParentGroup(), &clone);
    EXPECT_EQ(clone.GetChilds().back()->GetId(), "open");

    zq::core::CSettings odd;
    ASSERT_TRUE(Parse(odd, "<group id=\"g\"><object type=\"text\" id=\"t\"/><object type=\"clip\" id=\"c\"/>"
                           "<group id=\"inner\"/></group>"));
    CSceneGroup mixed;
    mixed.Load(odd.GetFirstChildRef(), false);
    ASSERT_EQ(mixed.EnumChilds(), 1u);
    EXPECT_EQ(mixed.GetChilds().front()->GetId(), "c");
    // The member's type attribute selects its class, so the clip is built as a CClipObject.
    EXPECT_NE(dynamic_cast<qe::CClipObject*>(mixed.GetChilds().front().get()), nullptr);
}
