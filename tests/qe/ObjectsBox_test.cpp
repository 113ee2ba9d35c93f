/*
 * Tests CObjectsBox's ordered item list, its per-item state stepping, the cursor-state lookup on
 * scene groups, and that the factory's "objects_box_widget" listens for broadcast mouse-ups. Ids
 * flattens a box into its item ids, and Lamp builds a three-state group for the state tests.
 */
#include "QuestTestSupport.h"

#include "engine/gui/WidgetFactory.h"
#include "qe/ObjectsBox.h"
#include "qe/ObjectsBoxWidget.h"

#include <gtest/gtest.h>

using qe::CObjectsBox;
using questtest::MarkObject;

namespace {

using Ptr = boost::intrusive_ptr<qe::CBaseSceneObject>;

// Joins the ids in box order with single spaces; an empty box gives "".
std::string Ids(CObjectsBox& box)
{
    std::string out;
    for (unsigned i = 0; i < box.EnumObjects(); ++i)
        out += (out.empty() ? "" : " ") + box.GetObject(i)->Item->GetId();
    return out;
}

// A group "lamp" with the states a, b, c, the first current.
boost::intrusive_ptr<qe::CSceneGroup> Lamp()
{
    boost::intrusive_ptr<qe::CSceneGroup> group(new qe::CSceneGroup);
    group->SetId("lamp");
    qe::CBaseSceneObject* last = nullptr;
    // Each state goes in after the one before it, so the group's children stay in the order a, b,
    // c.
    for (const char* id : {"a", "b", "c"}) {
        Ptr state(new MarkObject(id));
        group->InsertChild(state, last);
        last = state.get();
    }
    group->SetCurrent("a", false, 0.0f, nullptr);
    return group;
}

TEST(ObjectsBox, InsertAppendsUnlessBehindAnItemAndRemoveTakesEveryItemOfTheId)
{
    CObjectsBox box;
    Ptr key(new MarkObject("key")), gem(new MarkObject("gem")), other(new MarkObject("other"));
    box.InsertObject(key, nullptr);
    box.InsertObject(gem, other.get()); // not in the box: appended
    // Going in after key turns "key gem" into "key other gem"; the next insert, after the last
    // item gem, lands at the end, giving "key other gem key".
    box.InsertObject(other, key.get());
    box.InsertObject(key, gem.get()); // behind the last item: last
    EXPECT_EQ(Ids(box), "key other gem key");
    EXPECT_EQ(box.GetObject(0)->InventState.get(), key.get()) << "a plain object shows itself";
    // Index 4 is one past the four items, so no entry comes back.
    EXPECT_EQ(box.GetObject(4), nullptr);
    // Both entries with the id "key" go, not only the first.
    box.RemoveObject("key");
    EXPECT_EQ(Ids(box), "other gem");
    EXPECT_FALSE(box.FindObjectInBox("key"));
    EXPECT_TRUE(box.FindObjectInBox("gem"));
    box.Clear();
    EXPECT_EQ(box.EnumObjects(), 0u);
}

TEST(ObjectsBox, ItemStatesStepWithoutWrappingAndJumpByIdToKnownStatesOnly)
{
    CObjectsBox box;
    const auto lamp = Lamp();
    Ptr plain(new MarkObject("lamp_plain"));
    box.InsertObject(lamp, nullptr);
    box.InsertObject(plain, nullptr);
    const auto state = [&] { return box.GetObject(0)->InventState->GetId(); };
    EXPECT_EQ(state(), "a");
    // Each step moves both the box's shown state and the group's own current state, as IsCurrent
    // checks.
    box.SetItemNextState("lamp");
    EXPECT_EQ(state(), "b");
    EXPECT_TRUE(lamp->IsCurrent("b"));
    box.SetItemNextState("lamp");
    box.SetItemNextState("lamp");
    EXPECT_EQ(state(), "c") << "the last state stays";
    box.SetItemStateById("lamp", "nope");
    EXPECT_EQ(state(), "c");
    box.SetItemStateById("lamp", "a");
    EXPECT_EQ(state(), "a");
    EXPECT_TRUE(lamp->IsCurrent("a"));
    // An item with no states keeps showing itself.
    box.SetItemNextState("lamp_plain");
    EXPECT_EQ(box.GetObject(1)->InventState.get(), plain.get());
}

TEST(ObjectsBox, CursorStateIsTheGroupsCurState)
{
    const auto lamp = Lamp();
    // Lamp has no "__cur" child yet, so no cursor state is found until one is inserted.
    EXPECT_EQ(qe::FindObjectCursorInventState(lamp.get()), nullptr);
    Ptr cur(new MarkObject("__cur"));
    lamp->InsertChild(cur, nullptr);
    EXPECT_EQ(qe::FindObjectCursorInventState(lamp.get()), cur.get());
    Ptr plain(new MarkObject("__cur"));
    EXPECT_EQ(qe::FindObjectCursorInventState(plain.get()), nullptr) << "only groups have states";
}

TEST(ObjectsBox, WidgetMadeByTheFactoryAlsoSeesBroadcastMouseUps)
{
    boost::intrusive_ptr<zq::gui::CWidget> widget(
        zq::gui::WidgetFactory::Instance().CreateObject("objects_box_widget"));
    ASSERT_NE(dynamic_cast<qe::CObjectsBoxWidget*>(widget.get()), nullptr);
    EXPECT_EQ(widget->GetBroadcastMask(), zq::gui::CWidget::BroadcastOnMouseUp);
}

} // namespace
