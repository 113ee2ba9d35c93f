// Walks of the widget tree whose calls run handlers (scripts, in the game) that change what is
// walked: the window's layout asking sizes, giving sizes and places, the input, updates and drawing
// handed to its children. Whatever the handler does, the walk touches no freed widget or box (the
// sanitizer build runs these) and gives nothing more to a widget taken out of what it walks.
#include "WidgetTestSupport.h"

#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/misc/CallScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace guitest;
using zq::gui::CBaseWidget;
using zq::gui::CBaseWindow;
using zq::gui::CWidget;
using zq::gui::CWidgetLoad;

namespace {

enum class Hook { PreferredSize, Size, Offset, ParentResized, MouseDown, KeyDown, Update, Draw };

// What the handler does, once, the first time the hook runs: it writes "<id> runs" and makes its
// change; every later call of the hook writes the widget's id.
struct Stage {
    Hook hook;
    std::function<void(CWidget& self)> change;
    bool ran = false;
    Log log;
};
Stage* g_Stage = nullptr;

// A widget that takes every input by broadcast and reports its hooks to the stage.
class WalkedWidget : public CWidget {
public:
    WalkedWidget() : CWidget(Id(), LayerTop, BroadcastOnMouseDown | BroadcastOnKeyDown) {}

    Vector<float> GetPreferredSize() const override
    {
        Hooked(Hook::PreferredSize);
        return Vector<float>(10, 10);
    }
    void SetSize(float width, float height) override
    {
        Hooked(Hook::Size);
        CWidget::SetSize(width, height);
    }
    void SetOffset(float x, float y) override
    {
        Hooked(Hook::Offset);
        CWidget::SetOffset(x, y);
    }
    void OnParentResized(float oldWidth, float oldHeight) override
    {
        Hooked(Hook::ParentResized);
        CWidget::OnParentResized(oldWidth, oldHeight);
    }
    bool OnMouseDown(const Vector<int>&, int, unsigned, bool) override
    {
        Hooked(Hook::MouseDown);
        return false;
    }
    bool OnKeyDown(int, unsigned, int, bool) override
    {
        Hooked(Hook::KeyDown);
        return false;
    }
    void DoUpdate() override { Hooked(Hook::Update); }
    void DoDraw(zq::graphics::CRenderer& renderer) override
    {
        Hooked(Hook::Draw);
        CWidget::DoDraw(renderer);
    }

private:
    void Hooked(Hook hook) const
    {
        Stage* stage = g_Stage;
        if (!stage || stage->hook != hook)
            return;
        const std::string id = GetId().c_str();
        if (stage->ran) {
            stage->log.push_back(id);
            return;
        }
        stage->ran = true;
        stage->log.push_back(id + " runs");
        stage->change(const_cast<WalkedWidget&>(*this));
    }
};

const char* const kWindow = "<window><walked_test_widget id=\"a\" flex=\"1\"/>"
                            "<walked_test_widget id=\"b\" flex=\"1\"/></window>";
const char* const kOtherWindow = "<window><walked_test_widget id=\"c\" flex=\"1\"/>"
                                 "<walked_test_widget id=\"d\" flex=\"1\"/></window>";

class HandlerWalksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zq::gui::WidgetFactory::Instance().Register("walked_test_widget", [] { return new WalkedWidget(); });
    }
    void TearDown() override { g_Stage = nullptr; }

    // A window laid out from kWindow, a and b side by side.
    boost::intrusive_ptr<CBaseWindow> MakeWindow()
    {
        const boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow("w"));
        const CWidgetLoad load(*window, m_Element->GetFirstChild(), zq::core::CSettingsGroup::Empty());
        window->SetSize(200, 100);
        window->UpdateLayout();
        return window;
    }

    const std::unique_ptr<zq::core::CSettings> m_Element = ParseSettings(kWindow);
    const std::unique_ptr<zq::core::CSettings> m_Other = ParseSettings(kOtherWindow);
    zq::graphics::CRenderer m_Renderer;
};

TEST_F(HandlerWalksTest, AHandlerChangingWhatIsWalkedLeavesTheWalkSound)
{
    const struct {
        const char* what;
        Hook hook;
        bool layout; // a walk of the window's layout rather than of its children
        std::function<void(CBaseWindow&)> walk;
    } walks[] = {
        {"sizes asked (UpdateLayout)", Hook::PreferredSize, true, [](CBaseWindow& w) { w.UpdateLayout(); }},
        {"sizes given (SetSize)", Hook::Size, true, [](CBaseWindow& w) { w.SetSize(300, 100); }},
        {"places given (UpdateLayoutOffsets)", Hook::Offset, true, [](CBaseWindow& w) { w.UpdateLayoutOffsets(); }},
        {"parent resized", Hook::ParentResized, false, [](CBaseWindow& w) { w.SetSize(300, 100); }},
        {"mouse broadcast", Hook::MouseDown, false,
         [](CBaseWindow& w) { w.OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, true); }},
        {"key broadcast", Hook::KeyDown, false, [](CBaseWindow& w) { w.OnKeyDown(65, 0, 0, false); }},
        {"update", Hook::Update, false, [](CBaseWindow& w) { w.Update(); }},
        {"draw", Hook::Draw, false, [this](CBaseWindow& w) { w.Draw(m_Renderer); }},
    };
    boost::intrusive_ptr<CBaseWindow> window;
    const auto other = [&](const CWidget& self) {
        return window->GetWidget(self.GetId() == "a" ? "b" : "a");
    };
    const struct {
        const char* what;
        std::function<void(CWidget& self)> change;
        // Whether the other widget is still walked afterwards: in the layout, among the children.
        bool inLayout, amongChildren;
    } changes[] = {
        {"empties the window", [&](CWidget&) { window->RemoveAllWidgets(); }, false, false},
        // The old widgets stay the window's children, out of its new layout.
        {"loads the window again",
         [&](CWidget&) { const CWidgetLoad load(*window, m_Other->GetFirstChild(), zq::core::CSettingsGroup::Empty()); },
         false, true},
        {"removes the other widget",
         [&](CWidget& self) {
             window->RemoveWidget(other(self));
             window->RemoveDeadWidgets();
         },
         false, false},
        {"removes itself",
         [&](CWidget& self) {
             window->RemoveWidget(&self);
             window->RemoveDeadWidgets();
         },
         true, true},
        // The window lives to the end of the running call, out of reach: its layout ends its walk,
        // and it is no parent (a widget let go of hands nothing to its children).
        {"lets the window go", [&](CWidget&) { window.reset(); }, true, false},
    };
    for (const auto& w : walks) {
        for (const auto& c : changes) {
            const std::string what = std::string(w.what) + ", the handler " + c.what;
            window = MakeWindow();
            Stage stage{w.hook, c.change, false, {}};
            g_Stage = &stage;
            CBaseWindow* walked = window.get();
            {
                // As in the program, where every walk is part of a running call.
                const zq::misc::CCallScope call;
                w.walk(*walked);
            }
            g_Stage = nullptr;
            ASSERT_TRUE(stage.ran) << what;
            ASSERT_FALSE(stage.log.empty());
            const std::string runner = stage.log.front().substr(0, 1);
            const std::string otherId = runner == "a" ? "b" : "a";
            const bool walkedOn = std::find(stage.log.begin() + 1, stage.log.end(), otherId) != stage.log.end();
            EXPECT_EQ(walkedOn, w.layout ? c.inLayout : c.amongChildren) << what << ": " << ::testing::PrintToString(stage.log);
            if (window)
                window->UpdateLayout();
        }
    }
}

// A widget that notes every key press, mouse release and update it gets, and runs the handler set
// for it (once) as it does; it notes its parent's resizing too.
class MovingWidget : public CWidget {
public:
    MovingWidget(const char* id, Log& log) : CWidget(id, LayerTop, BroadcastOnKeyDown | BroadcastOnMouseUp), m_Log(log)
    {
    }
    bool OnKeyDown(int, unsigned, int, bool) override { return Heard(); }
    bool OnMouseUp(const Vector<int>&, int, unsigned, bool) override { return Heard(); }
    void DoUpdate() override { Heard(); }
    void OnParentResized(float oldWidth, float oldHeight) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " resized");
        CWidget::OnParentResized(oldWidth, oldHeight);
    }

    std::function<void()> handler;

private:
    bool Heard()
    {
        m_Log.push_back(GetId().c_str());
        if (const std::function<void()> run = std::exchange(handler, nullptr))
            run();
        return false;
    }
    Log& m_Log;
};

// c1 and c2 in the main window, c1 walked first, holding b then a; c2 holds d. a's handler moves b
// from c1 to c2, which is walked after: b, put into c2 after the key press, the mouse release or the
// frame's update began, waits for the next one, though c2's own walk begins after the move. A walk
// the handler starts itself is a walk of its own and reaches b.
TEST_F(HandlerWalksTest, AWidgetMovedToAContainerWalkedLaterWaitsForTheNextWalk)
{
    const struct {
        const char* what;
        std::function<void(CBaseWidget&, bool)> walk; // the window's, or a container's (handed down)
    } walks[] = {
        {"key press broadcast", [](CBaseWidget& w, bool) { w.OnKeyDown(65, 0, 0, false); }},
        {"broadcast mouse release",
         [](CBaseWidget& w, bool) { w.OnMouseUp(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, true); }},
        {"frame's update", [](CBaseWidget& w, bool) { w.Update(); }},
    };
    for (const auto& walk : walks) {
        for (const bool walksC2Itself : {false, true}) {
            const std::string what = std::string(walk.what) + (walksC2Itself ? ", the handler walking c2 itself" : "");
            Log log;
            const boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow("main"));
            const boost::intrusive_ptr<CWidget> c1(new CWidget("c1")), c2(new CWidget("c2"));
            const boost::intrusive_ptr<MovingWidget> a(new MovingWidget("a", log)), b(new MovingWidget("b", log)),
                d(new MovingWidget("d", log));
            // Each goes in front of those added before it.
            window->AddWidget(c2);
            window->AddWidget(c1);
            c1->AddWidget(a);
            c1->AddWidget(b);
            c2->AddWidget(d);
            for (CWidget* w : {c1.get(), c2.get(), static_cast<CWidget*>(a.get()), static_cast<CWidget*>(b.get()),
                               static_cast<CWidget*>(d.get())})
                w->SetSize(10, 10);
            log.clear();
            a->handler = [&] {
                c1->RemoveWidget(b);
                c1->RemoveDeadWidgets();
                b->RemFlags(CBaseWidget::FlagDead);
                c2->AddWidget(b);
                if (walksC2Itself) {
                    log.push_back("(c2 walked)");
                    walk.walk(*c2, true);
                }
            };
            walk.walk(*window, false);
            const Log expected = walksC2Itself ? Log{"b", "a", "(c2 walked)", "b", "d", "d"} : Log{"b", "a", "d"};
            EXPECT_EQ(log, expected) << what;
            log.clear();
            walk.walk(*window, false);
            EXPECT_EQ(log, (Log{"a", "b", "d"})) << what << ", the next walk";
        }
    }
}

// Only the walk handed down is part of the walk around it: a handler's own walk of another kind on
// the widget being visited (a key handler resizing its widget) reaches a child it put in just before.
TEST_F(HandlerWalksTest, AWalkOfAnotherKindAHandlerStartsReachesWhatItPutIn)
{
    Log log;
    const boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow("main"));
    const boost::intrusive_ptr<MovingWidget> a(new MovingWidget("a", log));
    const boost::intrusive_ptr<MovingWidget> x(new MovingWidget("x", log));
    window->AddWidget(a);
    a->handler = [&] {
        a->AddWidget(x);
        a->SetSize(20, 20);
    };
    window->OnKeyDown(65, 0, 0, false);
    EXPECT_EQ(log, (Log{"a", "x resized"}));
}

} // namespace
