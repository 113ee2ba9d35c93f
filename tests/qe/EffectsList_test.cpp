#include "QuestTestSupport.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"
#include "qe/AlphaEffect.h"

using namespace questtest;
using qe::CAlphaEffect;
using qe::CEffectsList;

namespace {

using EffectsListTest = QuestTest;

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
