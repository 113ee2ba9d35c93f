/*
 * Exercises CBaseWidget through a fixture whose root is a LogWidget that writes its calls into a
 * shared Log, so each test compares that log, and the front-to-back child list as "id:layer"
 * strings, with what it expects. The tests cover layer order and its deferred re-sort, adding and
 * removing children, flag handlers, the transform and colour set up while drawing, AdaptPos
 * rounding, the normal and broadcast input passes, effect hooks and their removal, child lookup,
 * layout-box teardown and losing a parent. Removal only marks a child dead, so several tests call
 * Update before checking the list.
 */
#include "WidgetTestSupport.h"

#include "engine/gui/LayoutBox.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace guitest;
using zq::gui::CBaseWidget;
using zq::gui::CEffect;
using zq::gui::CWidget;
using zq::misc::FloatMatrix;

namespace {

using Ptr = boost::intrusive_ptr<LogWidget>;

// Formats each child, front first, as its id and layer. The layer is cast to int, so
// LayerAlwaysOnTop prints as -1, as the expectations below show.
std::vector<std::string> Ids(const CBaseWidget& widget)
{
    std::vector<std::string> ids;
    for (const auto& child : widget.GetWidgetList())
        ids.push_back(std::string(child->GetId().c_str()) + ":" + std::to_string(static_cast<int>(child->GetLayer())));
    return ids;
}

class BaseWidgetTest : public ::testing::Test {
protected:
    // Creates a logging child and adds it to the root. It returns the new child so a test can keep
    // it alive and inspect it after it leaves the tree.
    Ptr Add(const char* id, unsigned layer = CWidget::LayerTop, int mask = 0)
    {
        Ptr w(new LogWidget(id, m_Log, layer, mask));
        m_Root->AddWidget(w);
        return w;
    }
    // Sets the offset and size and returns the same pointer, so a call can wrap Add in one
    // expression.
    Ptr Place(const Ptr& w, float x, float y, float width, float height)
    {
        w->SetOffset(x, y);
        w->SetSize(width, height);
        return w;
    }

    BaseWidgetTest() { m_Root->passThrough = true; }

    // Declared before m_Root, so the log exists when the root's initialiser binds to it; members
    // are initialised in declaration order.
    Log m_Log;
    Ptr m_Root{new LogWidget("root", m_Log)};
    // One renderer shared by the draw tests. The ProbeWidget checks read the renderer's state back
    // after Draw returns.
    zq::graphics::CRenderer m_Renderer;
};

// Writes its name into the log from each hook.
class LogEffect : public CEffect {
public:
    LogEffect(const char* name, Log& log) : m_Name(name), m_Log(log) {}
    void InitWidget(CBaseWidget&) override { m_Log.push_back(m_Name + " init"); }
    void UpdateWidget(CBaseWidget& widget) override
    {
        m_Log.push_back(m_Name + " effect");
        // std::exchange clears onUpdate before the handler runs, so the handler fires only once
        // even if it causes this effect to be updated again.
        if (const std::function<void(CBaseWidget&)> handler = std::exchange(onUpdate, nullptr))
            handler(widget);
    }
    bool BeforeDrawWidget(CBaseWidget&, zq::graphics::CRenderer&) override
    {
        m_Log.push_back(m_Name + " before");
        // Returns whether this effect is marked dead; the after hook does the same.
        return IsDead();
    }
    bool AfterDrawWidget(CBaseWidget&, zq::graphics::CRenderer&) override
    {
        m_Log.push_back(m_Name + " after");
        return IsDead();
    }

    // Runs once, at the next update.
    std::function<void(CBaseWidget&)> onUpdate;

private:
    std::string m_Name;
    Log& m_Log;
};

// Records the renderer's transform and colour when it draws.
class ProbeWidget : public CWidget {
public:
    ProbeWidget() : CWidget("probe") {}
    void DoDraw(zq::graphics::CRenderer& renderer) override
    {
        // Captures the renderer state while this widget draws, so the tests see the matrix and
        // colour that the parent chain has set up at that moment rather than the state after it is
        // restored.
        matrix = renderer.GetMatrix();
        color = renderer.GetColor();
    }
    FloatMatrix matrix;
    zq::graphics::Color color{0};
};

} // namespace

// The three default-layer children come out newest first, all at layer 1. The always-on-top child
// sorts to the front at -1, and d, added after five, lands at layer 5 in front of it. Draw walks
// the list in reverse, back to front, after the root draws itself.
TEST_F(BaseWidgetTest, ChildrenAreOrderedByLayerFrontFirstAndDrawnBackToFront)
{
    Add("a");
    Add("b");
    Add("c");
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"c:1", "b:1", "a:1"}));
    Add("top", CWidget::LayerAlwaysOnTop);
    Add("five", 5);
    // A new layer-0 child takes the layer of the front-most ordinary child.
    Add("d");
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"top:-1", "d:5", "five:5", "c:1", "b:1", "a:1"}));

    m_Root->Draw(m_Renderer);
    EXPECT_EQ(m_Log, (Log{"root draw", "a draw", "b draw", "c draw", "five draw", "d draw", "top draw"}));

    // A layer change is sorted in at the end of the parent's next Update, stably.
    m_Root->GetWidget("a")->SetLayer(5);
    // SetLayer alone leaves a at the back of the list, so the re-sort waits for Update.
    EXPECT_EQ(Ids(*m_Root).back(), "a:5");
    m_Root->Update();
    // a moves behind the other layer-5 children, so children on equal layers keep their earlier
    // order.
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"top:-1", "d:5", "five:5", "a:5", "c:1", "b:1"}));
    // Calling the sort directly with true still keeps the always-on-top child in front.
    m_Root->SortWidgetsByLayer(true);
    EXPECT_EQ(Ids(*m_Root).front(), "top:-1");
}

TEST_F(BaseWidgetTest, LayingInFrontTakesTheOthersLayerAndPlace)
{
    Ptr a = Add("a");
    Ptr b = Add("b", 3);
    Ptr c = Add("c", 7);
    // a copies b's layer 3 and goes directly before b. The Update that follows finds the list
    // already in order and leaves it as it is.
    a->LayInFront(b.get());
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"c:7", "a:3", "b:3"}));
    m_Root->Update();
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"c:7", "a:3", "b:3"}));
    // Against a widget of another parent the child goes to the back.
    Ptr stranger(new LogWidget("stranger", m_Log, 2));
    c->LayInFront(stranger.get());
    // c takes the stranger's layer 2, and as the lowest layer it sits at the back.
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"a:3", "b:3", "c:2"}));
    // A widget of another parent is not pulled into the list.
    m_Root->LayChildWidgetInFront(stranger.get(), a.get());
    EXPECT_EQ(Ids(*m_Root).size(), 3u);
}

TEST_F(BaseWidgetTest, AddingIgnoresNullAndDuplicates)
{
    Ptr a = Add("a");
    // Adding a again does not duplicate it, a null pointer is skipped, and a keeps the root as its
    // parent.
    m_Root->AddWidget(a);
    m_Root->AddWidget(nullptr);
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"a:1"}));
    EXPECT_EQ(a->GetParentWidget(), m_Root.get());
}

TEST_F(BaseWidgetTest, RemovedChildIsDrawnUntilTheNextUpdateButGetsNoInput)
{
    Ptr a = Place(Add("a"), 0, 0, 10, 10);
    Ptr other(new LogWidget("other", m_Log));
    m_Root->AddWidget(other);
    // RemoveWidget returns false for null and for a widget that is not the receiver's child, and
    // true for a real child. The removed child stays in the list and is still drawn, but the mouse
    // pass skips it, so nobody takes a press at (5, 5) inside its 10 by 10 box.
    EXPECT_FALSE(m_Root->RemoveWidget(static_cast<CWidget*>(nullptr)));
    EXPECT_FALSE(other->RemoveWidget(a.get()));
    EXPECT_TRUE(m_Root->RemoveWidget(a));

    EXPECT_FALSE(m_Root->OnMouseDown(Vector<int>(5, 5), 0, 0, false));
    m_Root->Draw(m_Renderer);
    EXPECT_EQ(m_Log, (Log{"root draw", "a draw", "other draw"}));

    m_Log.clear();
    // This Update drops a: it leaves the list, loses its parent and logs no update. The remaining
    // children update before the root.
    m_Root->Update();
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"other:1"}));
    EXPECT_EQ(a->GetParentWidget(), nullptr);
    EXPECT_EQ(m_Log, (Log{"other update", "root update"})) << "the dropped child is not updated";
}

TEST_F(BaseWidgetTest, ClearingTheDeadMarkBeforeTheUpdateKeepsTheChild)
{
    Ptr a = Add("a");
    // Removal only marks the child dead, so clearing FlagDead before Update lets it stay in the
    // list.
    m_Root->RemoveWidget(a);
    a->RemFlags(CBaseWidget::FlagDead);
    m_Root->Update();
    EXPECT_EQ(Ids(*m_Root), (std::vector<std::string>{"a:1"}));
}

TEST_F(BaseWidgetTest, HiddenChildIsNotDrawnButStillTakesTheMouse)
{
    Ptr a = Place(Add("a"), 0, 0, 10, 10);
    // The hidden handler logs the old flags, 0. Drawing then skips a, yet a press inside it is
    // still delivered in a's own coordinates and taken.
    a->AddFlags(CBaseWidget::FlagHidden);
    m_Root->Draw(m_Renderer);
    EXPECT_EQ(m_Log, (Log{"a hidden 1 flags 0", "root draw"}));
    m_Log.clear();
    EXPECT_TRUE(m_Root->OnMouseDown(Vector<int>(5, 5), 1, 0, false));
    EXPECT_EQ(m_Log, (Log{"a down 5,5 1"}));
}

TEST_F(BaseWidgetTest, FlagHandlersRunHiddenFirstAndSeeTheOldFlags)
{
    // FlagClipDraw is set alone first so that its value shows as the old flags. Replacing it with
    // Hidden|Disabled runs the hidden handler, then the disabled one, and both see the old value
    // 4. Clearing ClipDraw logs nothing. The combined flags read 3, and the later disabled handler
    // sees that value as the old flags.
    m_Root->SetFlags(CBaseWidget::FlagClipDraw);
    m_Log.clear();
    m_Root->SetFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    EXPECT_EQ(m_Log, (Log{"root hidden 1 flags 4", "root disabled 1 flags 4"}));
    EXPECT_EQ(m_Root->GetFlags(), 3u);
    m_Log.clear();
    m_Root->RemFlags(CBaseWidget::FlagDisabled);
    EXPECT_EQ(m_Log, (Log{"root disabled 0 flags 3"}));
}

TEST_F(BaseWidgetTest, DrawOffsetIsCutToWholeUnitsUnlessFloatDrawingIsAsked)
{
    struct Case {
        unsigned flags;
        float x, y;
    };
    // Without FlagDrawFloatRect, the offset (10.7, -3.2) reaches the renderer's translation in m20
    // and m21 as (10, -3). With the flag, the fractions survive.
    const Case cases[] = {{0, 10.0f, -3.0f}, {CBaseWidget::FlagDrawFloatRect, 10.7f, -3.2f}};
    for (const Case& c : cases) {
        boost::intrusive_ptr<ProbeWidget> probe(new ProbeWidget());
        probe->SetOffset(10.7f, -3.2f);
        probe->SetFlags(c.flags);
        probe->Draw(m_Renderer);
        EXPECT_FLOAT_EQ(probe->matrix.m20, c.x) << c.flags;
        EXPECT_FLOAT_EQ(probe->matrix.m21, c.y) << c.flags;
    }
    // The state is restored after each draw.
    EXPECT_FLOAT_EQ(m_Renderer.GetMatrix().m20, 0.0f);
}

TEST_F(BaseWidgetTest, ColourAndTransformCombineDownTheTree)
{
    boost::intrusive_ptr<ProbeWidget> probe(new ProbeWidget());
    m_Root->AddWidget(probe);
    m_Root->SetOffset(100, 50);
    m_Root->SetColor(zq::graphics::Color(128, 255, 255, 255));
    probe->SetOffset(5, 6);
    probe->SetRotation(zq::misc::MatrixScale(2, 2));
    probe->SetColor(zq::graphics::Color(128, 255, 0, 255));
    m_Root->Draw(m_Renderer);
    // (1, 1) in the probe: scaled, moved by its offset, then by the parent's.
    const Vector<float> p = Vector<float>(1, 1) * probe->matrix;
    EXPECT_FLOAT_EQ(p.x, 107);
    EXPECT_FLOAT_EQ(p.y, 58);
    EXPECT_EQ(probe->color, zq::graphics::Color(64, 255, 0, 255));
    EXPECT_EQ(m_Renderer.GetColor(), zq::graphics::Color(255, 255, 255, 255));
}

TEST_F(BaseWidgetTest, AdaptPosRoundsHalfAwayFromZero)
{
    struct Case {
        Vector<float> offset;
        FloatMatrix rotation;
        Vector<int> in;
        Vector<int> out;
    };
    // AdaptPos maps a point into the widget: it takes off the offset, inverts the matrix and
    // rounds half away from zero. (5, 5) less 2.5 is 2.5, giving 3. (0, 0) less 2.5 is -2.5,
    // giving -3. (5, -5) halved is (2.5, -2.5), giving (3, -3). (11, 11) less 10 is (1, 1), and a
    // quarter of that is 0.25, giving 0.
    const FloatMatrix id = zq::misc::MatrixIdentity();
    const Case cases[] = {
        {{2.5f, 0}, id, {5, 5}, {3, 5}},
        {{2.5f, 0}, id, {0, 0}, {-3, 0}},
        {{0, 0}, zq::misc::MatrixScale(2, 2), {5, -5}, {3, -3}},
        {{10, 10}, zq::misc::MatrixScale(4, 4), {11, 11}, {0, 0}},
    };
    for (const Case& c : cases) {
        Ptr w(new LogWidget("w", m_Log));
        w->SetOffset(c.offset.x, c.offset.y);
        w->SetRotation(c.rotation);
        EXPECT_EQ(w->AdaptPos(c.in), c.out) << c.in.x << "," << c.in.y;
    }
}

TEST_F(BaseWidgetTest, NormalPassOffersTheEventFrontToBackUntilOneTakesIt)
{
    // front and middle share the 20 by 20 box at (10, 10). front logs each press but does not
    // consume it, so the press passes on to middle, and back only gets points outside both. Each
    // widget receives the point in its own coordinates, so (15, 12) reaches them as (5, 2). x of
    // 10 and 30 miss the box, while 29 hits it.
    Ptr back = Place(Add("back"), 0, 0, 100, 100);
    Ptr middle = Place(Add("middle"), 10, 10, 20, 20);
    Ptr front = Place(Add("front"), 10, 10, 20, 20);
    front->consume = false;

    struct Case {
        Vector<int> point;
        Log log;
    };
    const Case cases[] = {
        // Inside both small ones: the front one declines, the middle one takes it.
        {{15, 12}, {"front down 5,2 0", "middle down 5,2 0"}},
        // On the left edge of the small ones: outside them.
        {{10, 15}, {"back down 10,15 0"}},
        {{29, 29}, {"front down 19,19 0", "middle down 19,19 0"}},
        {{30, 15}, {"back down 30,15 0"}},
    };
    for (const Case& c : cases) {
        m_Log.clear();
        EXPECT_TRUE(m_Root->OnMouseDown(c.point, 0, 0, false));
        EXPECT_EQ(m_Log, c.log) << Pos(c.point);
    }
    // With middle disabled and back declining too, front and back log the press, middle is
    // skipped, and OnMouseDown reports the press as untaken.
    middle->AddFlags(CBaseWidget::FlagDisabled);
    back->consume = false;
    m_Log.clear();
    EXPECT_FALSE(m_Root->OnMouseDown(Vector<int>(15, 12), 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"front down 5,2 0", "back down 15,12 0"}));
}

TEST_F(BaseWidgetTest, BroadcastPassReachesDescendantsThatAskedThroughParentsThatDidNot)
{
    // The broadcast pass reaches every widget whose mask asks for mouse up, including inner
    // through a panel that asked for nothing; the panel's children mask reports that wish. deaf
    // asked only for mouse down and is not told. listener, added last, is in front and comes
    // first. It gets (0, 0) as (-200, -200), and inner, at (5, 5) in the panel at (10, 10), gets
    // it as (-15, -15).
    Ptr panel = Place(Add("panel"), 10, 10, 50, 50);
    Ptr inner(new LogWidget("inner", m_Log, CWidget::LayerTop, CWidget::BroadcastOnMouseUp));
    Place(inner, 5, 5, 1, 1);
    panel->AddWidget(inner);
    Ptr listener = Place(Add("listener", CWidget::LayerTop, CWidget::BroadcastOnMouseUp), 200, 200, 1, 1);
    listener->consume = false;
    Ptr deaf = Place(Add("deaf", CWidget::LayerTop, CWidget::BroadcastOnMouseDown), 0, 0, 100, 100);

    EXPECT_EQ(panel->GetChildrenBroadcastMask(), static_cast<unsigned>(CWidget::BroadcastOnMouseUp));
    EXPECT_TRUE(m_Root->OnMouseUp(Vector<int>(0, 0), 2, 0, true));
    // The point far from every widget still reaches them all, in their own coordinates.
    EXPECT_EQ(m_Log, (Log{"listener up -200,-200 2 b", "inner up -15,-15 2 b"}));

    m_Log.clear();
    // Once inner is dead it gets nothing, and listener does not consume the event, so the pass
    // returns false.
    inner->AddFlags(CBaseWidget::FlagDead);
    EXPECT_FALSE(m_Root->OnMouseUp(Vector<int>(0, 0), 2, 0, true));
    EXPECT_EQ(m_Log, (Log{"listener up -200,-200 2 b"}));
}

TEST_F(BaseWidgetTest, BaseKeysGoOnlyByBroadcastToChildrenThatAsked)
{
    // The call goes through CWidget::OnKeyDown directly. deaf has no key mask and off is disabled,
    // so neither logs the key, and nobody consumes it.
    Ptr panel = Add("panel");
    Ptr keen(new LogWidget("keen", m_Log, CWidget::LayerTop, CWidget::BroadcastOnKeyDown));
    panel->AddWidget(keen);
    Add("deaf");
    Ptr off = Add("off", CWidget::LayerTop, CWidget::BroadcastOnKeyDown);
    off->AddFlags(CBaseWidget::FlagDisabled);
    m_Log.clear();
    // Over the panel (which has no key mask of its own) it reaches its child that asked.
    EXPECT_FALSE(m_Root->CWidget::OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"panel key 65 b", "keen key 65 b"}));
}

TEST_F(BaseWidgetTest, UpdateRunsEffectsThenChildrenThenItselfAndDropsDeadEffectsNextTime)
{
    // AddEffect calls InitWidget at once and ignores null. Update runs the effects in order, then
    // the children, then the widget itself. Draw wraps the widget's own draw and its children's in
    // the effects' before and after hooks. A dead effect is dropped by the next Update.
    // FlagDisabled on the root stops only the root's own update, not its effects or children.
    Ptr a = Add("a");
    boost::intrusive_ptr<LogEffect> first(new LogEffect("first", m_Log));
    boost::intrusive_ptr<LogEffect> second(new LogEffect("second", m_Log));
    m_Root->AddEffect(first);
    m_Root->AddEffect(second);
    m_Root->AddEffect(nullptr);
    EXPECT_EQ(m_Log, (Log{"first init", "second init"}));

    m_Log.clear();
    m_Root->Update();
    EXPECT_EQ(m_Log, (Log{"first effect", "second effect", "a update", "root update"}));
    m_Log.clear();
    m_Root->Draw(m_Renderer);
    EXPECT_EQ(m_Log, (Log{"first before", "second before", "root draw", "a draw", "first after", "second after"}));

    first->SetDead(true);
    m_Root->AddFlags(CBaseWidget::FlagDisabled);
    m_Log.clear();
    m_Root->Update();
    EXPECT_EQ(m_Log, (Log{"second effect", "a update"}));
    m_Root->RemoveAllEffects();
    m_Log.clear();
    m_Root->Update();
    EXPECT_EQ(m_Log, (Log{"a update"}));
}

// An effect ends the others, or lets them all go, as it updates: the update gives nothing more to
// the effects gone meanwhile.
TEST_F(BaseWidgetTest, EffectsEndedByAnEarlierEffectsUpdateAreNotUpdated)
{
    const struct {
        const char* what;
        std::function<void(CBaseWidget&, CEffect&)> change;
    } cases[] = {
        {"all let go", [](CBaseWidget& w, CEffect&) { w.RemoveAllEffects(); }},
        {"the other dead", [](CBaseWidget&, CEffect& other) { other.SetDead(true); }},
    };
    for (const auto& c : cases) {
        m_Root->RemoveAllEffects();
        boost::intrusive_ptr<LogEffect> first(new LogEffect("first", m_Log));
        boost::intrusive_ptr<LogEffect> second(new LogEffect("second", m_Log));
        m_Root->AddEffect(first);
        m_Root->AddEffect(second);
        // The change runs inside first's update, while the root is part-way through its effect
        // list. Either way, the expected log shows that second is never updated.
        first->onUpdate = [&](CBaseWidget& w) { c.change(w, *second); };
        m_Log.clear();
        m_Root->Update();
        EXPECT_EQ(m_Log, (Log{"first effect", "root update"})) << c.what;
    }
}

TEST_F(BaseWidgetTest, GetWidgetSearchesDirectChildrenBeforeDescendants)
{
    // With recursion on, the direct child x wins over the grandchild x added before it. With
    // recursion off, y, which is only a grandchild, is not found.
    Ptr panel = Add("panel");
    Ptr deep(new LogWidget("x", m_Log));
    panel->AddWidget(deep);
    Ptr shallow = Add("x");
    Ptr onlyDeep(new LogWidget("y", m_Log));
    panel->AddWidget(onlyDeep);

    EXPECT_EQ(m_Root->GetWidget("x", true), shallow);
    EXPECT_EQ(m_Root->GetWidget("y", false), nullptr);
    EXPECT_EQ(m_Root->GetWidget("y", true), onlyDeep);
    EXPECT_EQ(m_Root->GetWidget("none", true), nullptr);
}

TEST_F(BaseWidgetTest, RemovingAllChildrenDropsTheLayoutBox)
{
    // Registers a factory name so CWidgetLoad can build the inner element; loading the panel
    // element gives the root a layout box. RemoveAllWidgets empties the list, detaches the child
    // and drops that box, after which UpdateLayout leaves a size set by hand unchanged.
    zq::gui::WidgetFactory::Instance().Register("test_plain_widget", [] { return new CWidget(); });
    auto settings = ParseSettings("<panel width='50'><test_plain_widget id='c' width='10'/></panel>");
    const zq::gui::CWidgetLoad load(*m_Root, settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    ASSERT_NE(m_Root->GetLayoutBox(), nullptr);
    const CBaseWidget::WidgetPtr child = m_Root->GetWidget("c");
    ASSERT_NE(child, nullptr);

    m_Root->RemoveAllWidgets();
    EXPECT_EQ(m_Root->GetLayoutBox(), nullptr);
    EXPECT_TRUE(m_Root->GetWidgetList().empty());
    EXPECT_EQ(child->GetParentWidget(), nullptr);
    m_Root->SetSize(10, 10);
    m_Root->UpdateLayout();
    EXPECT_EQ(m_Root->GetSize(), Vector<float>(10, 10));
}

TEST_F(BaseWidgetTest, ChildrenOutlivingTheirParentForgetIt)
{
    // The parent is destroyed at the end of the block while the child lives on. The child's parent
    // pointer is then null, and SetLayer works with no parent to re-sort it.
    Ptr child(new LogWidget("child", m_Log));
    {
        Ptr parent(new LogWidget("parent", m_Log));
        parent->AddWidget(child);
    }
    EXPECT_EQ(child->GetParentWidget(), nullptr);
    child->SetLayer(4);
    EXPECT_EQ(child->GetLayer(), 4u);
}
