#include "QuestTestSupport.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"
#include "qe/AlphaEffect.h"

#include <functional>

using namespace questtest;
using qe::CAlphaEffect;
using qe::CEffectsList;

namespace {

using EffectsListTest = QuestTest;

// An effect that notes its updates and ends in `log`; the first update of one with a step runs the
// step, as a game's own effect may run a script that changes the list the effect is in.
class StepEffect : public qe::CBaseEffect {
public:
    StepEffect(char name, std::string& log, std::function<bool()> step = nullptr)
        : m_Name(name), m_Log(log), m_Step(std::move(step))
    {
    }
    bool Update() override
    {
        m_Log += m_Name;
        if (!m_Step)
            return true;
        const std::function<bool()> step = std::move(m_Step);
        m_Step = nullptr;
        return step();
    }
    void End() override { m_Log += std::string("~") + m_Name; }

private:
    char m_Name;
    std::string& m_Log;
    std::function<bool()> m_Step;
};

} // namespace

TEST_F(EffectsListTest, AlphaFactorFollowsTheEffectTimer)
{
    struct Case {
        bool fadeIn;
        bool hold;
        float at250;
    };
    for (const Case& c : {Case{true, false, 0.5f}, Case{false, false, 0.5f}, Case{true, true, 1.0f}, Case{false, true, 1.0f}}) {
        boost::intrusive_ptr<MarkObject> object(new MarkObject("o"));
        CEffectsList::Instance().AddEffect(new CAlphaEffect(object, c.fadeIn, c.hold, 500.0f, nullptr));
        Run(250);
        CEffectsList::Instance().Update();
        EXPECT_FLOAT_EQ(object->GetAlphaFactor(), c.at250) << c.fadeIn << c.hold;
        Run(250);
        CEffectsList::Instance().Update();
        EXPECT_FLOAT_EQ(object->GetAlphaFactor(), c.hold || c.fadeIn ? 1.0f : 0.0f) << c.fadeIn << c.hold;
        EXPECT_EQ(CEffectsList::Instance().GetCount(), 1u);
        Run(1);
        CEffectsList::Instance().Update();
        EXPECT_EQ(object->GetAlphaFactor(), -1.0f);
        EXPECT_EQ(CEffectsList::Instance().GetCount(), 0u);
    }
    // An empty list updates without effect.
    CEffectsList::Instance().Update();
}

TEST_F(EffectsListTest, PausedGroupFreezesTheEffect)
{
    zq::core::CGroupTimer* group = zq::core::CTimeManager::Instance().AttachGroupTimer("fades", nullptr);
    boost::intrusive_ptr<MarkObject> object(new MarkObject("o"));
    CEffectsList::Instance().AddEffect(new CAlphaEffect(object, true, false, 100.0f, group));
    Run(50);
    group->Pause(true);
    Run(200);
    CEffectsList::Instance().Update();
    EXPECT_FLOAT_EQ(object->GetAlphaFactor(), 0.5f);
    EXPECT_EQ(CEffectsList::Instance().GetCount(), 1u);
}

TEST_F(EffectsListTest, TinyDurationOnlyEndsTheFactor)
{
    boost::intrusive_ptr<MarkObject> object(new MarkObject("o"));
    object->SetAlphaFactor(0.3f);
    CEffectsList::Instance().AddEffect(new CAlphaEffect(object, true, false, 0.1f, nullptr));
    CEffectsList::Instance().Update();
    EXPECT_FLOAT_EQ(object->GetAlphaFactor(), 0.3f);
    Run(1);
    CEffectsList::Instance().Update();
    EXPECT_EQ(object->GetAlphaFactor(), -1.0f);
}

TEST_F(EffectsListTest, ClearEndsEveryFadeWithoutFactor)
{
    // A fade cut in the middle must not leave its object half drawn (or a hidden state drawn) for ever.
    boost::intrusive_ptr<MarkObject> object(new MarkObject("o"));
    CEffectsList::Instance().AddEffect(new CAlphaEffect(object, false, false, 500.0f, nullptr));
    Run(100);
    CEffectsList::Instance().Update();
    EXPECT_GT(object->GetAlphaFactor(), 0.0f);
    CEffectsList::Instance().Clear();
    EXPECT_EQ(CEffectsList::Instance().GetCount(), 0u);
    EXPECT_EQ(object->GetAlphaFactor(), -1.0f);
    EXPECT_EQ(object->GetRefCount(), 1u);
}

// The first effect's update changes the list; each row: what it does, whether it goes on running, the
// effects' notes over two updates of the list (a letter per update, ~ and a letter per end) and the
// effects left. An effect dropped meanwhile is not updated again; one added is first updated next time.
TEST_F(EffectsListTest, AnUpdateThatChangesTheListLeavesTheWalkWhole)
{
    enum Change { ClearAll, DropNext, DropItself, AddOne };
    struct Row {
        Change change;
        bool runsOn;
        const char* log;
        std::size_t left;
    };
    const Row rows[] = {
        {ClearAll, true, "a~a~b~c", 0},
        {ClearAll, false, "a~a~b~c", 0},
        {DropNext, true, "a~bc|ac", 2},
        {DropNext, false, "a~bc|c", 1},
        {DropItself, true, "a~abc|bc", 2},
        {AddOne, true, "abc|abcd", 4},
    };
    for (const Row& row : rows) {
        std::string log;
        CEffectsList list;
        // The list alone holds the effects, so an effect it drops is freed unless the walk holds it.
        qe::CBaseEffect* a = nullptr;
        qe::CBaseEffect* b = new StepEffect('b', log);
        const auto step = [&list, &log, &a, b, &row] {
            switch (row.change) {
            case ClearAll:
                list.Clear();
                break;
            case DropNext:
                list.ClearTargets([b](const qe::CBaseEffect& e) { return &e == b; });
                break;
            case DropItself:
                list.ClearTargets([a](const qe::CBaseEffect& e) { return &e == a; });
                break;
            case AddOne:
                list.AddEffect(new StepEffect('d', log));
                break;
            }
            return row.runsOn;
        };
        a = new StepEffect('a', log, step);
        list.AddEffect(a);
        list.AddEffect(b);
        list.AddEffect(new StepEffect('c', log));
        list.Update();
        log += '|';
        list.Update();
        if (log.back() == '|')
            log.pop_back();
        EXPECT_EQ(log, row.log) << "change " << row.change << " runs on " << row.runsOn;
        EXPECT_EQ(list.GetCount(), row.left) << "change " << row.change << " runs on " << row.runsOn;
    }
}
