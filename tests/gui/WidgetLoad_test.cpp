#include "WidgetTestSupport.h"

#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using zq::core::CSettingsGroup;
using zq::gui::CWidget;
using zq::gui::CWidgetLoad;

namespace {

// Runs what the test gives it at the end of its load, as a Lua widget runs its Load handler.
class LoadHookWidget : public CWidget {
public:
    static std::function<void(LoadHookWidget&)>& Hook()
    {
        static std::function<void(LoadHookWidget&)> hook;
        return hook;
    }

protected:
    void Load(const CSettingsGroup& element, const CSettingsGroup& templates) override
    {
        CWidget::Load(element, templates);
        if (Hook())
            Hook()(*this);
    }
};

class WidgetLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zq::gui::WidgetFactory::Instance().Register("test_load_hook_widget", [] { return new LoadHookWidget(); });
    }
    void TearDown() override { LoadHookWidget::Hook() = nullptr; }

    // A panel whose layout holds the hooked widget between two plain ones.
    std::unique_ptr<zq::core::CSettings> m_Panel =
        guitest::ParseSettings("<panel id='panel'><label_widget id='before'/><test_load_hook_widget id='hooked'/>"
                               "<label_widget id='after'/></panel>");
    const CSettingsGroup& m_Element = m_Panel->GetFirstChild();
    const CSettingsGroup& m_Templates = CSettingsGroup::Empty();
};

// Loading a widget again inside its own load is refused, with false and a log line, whether the load
// in progress is the widget's own or one of the panel it is part of; another widget loads meanwhile.
TEST_F(WidgetLoadTest, ALoadInsideALoadOfTheSameWidgetIsRefused)
{
    const CWidget::Ptr panel(new CWidget());
    const CWidget::Ptr other(new CWidget());
    const auto plain = guitest::ParseSettings("<panel id='other'><label_widget id='inside'/></panel>");
    const struct {
        const char* what;
        std::function<CWidget&(LoadHookWidget&)> target;
        const CSettingsGroup& element;
        const char* refusal;
    } cases[] = {
        {"itself", [](LoadHookWidget& self) -> CWidget& { return self; }, m_Element, "widget hooked is loading"},
        {"the panel it is loaded into", [&](LoadHookWidget&) -> CWidget& { return *panel; }, m_Element,
         "widget panel is loading"},
        {"another widget", [&](LoadHookWidget&) -> CWidget& { return *other; }, plain->GetFirstChild(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        int runs = 0;
        bool nestedLoaded = false;
        LoadHookWidget::Hook() = [&](LoadHookWidget& self) {
            ++runs;
            const CWidgetLoad nested(c.target(self), c.element, m_Templates);
            nestedLoaded = nested.Loaded();
        };
        const CWidgetLoad load(*panel, m_Element, m_Templates);
        EXPECT_TRUE(load.Loaded());
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(nestedLoaded, !c.refusal);
        if (c.refusal)
            EXPECT_TRUE(log.Contains(std::string(c.refusal) + "; it is not loaded again meanwhile")) << log.Text();
        else
            EXPECT_NE(other->GetWidget("inside"), nullptr);
        EXPECT_FALSE(panel->IsLoading());
        EXPECT_NE(panel->GetWidget("after"), nullptr);
    }
}

// A load that throws (a widget's own code; a Lua error that reaches it is a C++ exception in this build)
// leaves neither the widget nor the panel it was loaded into loading: both load again.
TEST_F(WidgetLoadTest, AWidgetIsNotLoadingOnceItsLoadThrew)
{
    const CWidget::Ptr panel(new CWidget());
    const boost::intrusive_ptr<LoadHookWidget> alone(new LoadHookWidget());
    const auto element = guitest::ParseSettings("<test_load_hook_widget id='alone'/>");
    const struct {
        const char* what;
        CWidget& widget;
        const CSettingsGroup& element;
    } cases[] = {
        {"the widget that threw", *alone, element->GetFirstChild()},
        {"the panel it was loaded into", *panel, m_Element},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadHookWidget::Hook() = [](LoadHookWidget&) { throw std::runtime_error("the load failed"); };
        EXPECT_THROW(CWidgetLoad(c.widget, c.element, m_Templates), std::runtime_error);
        EXPECT_FALSE(c.widget.IsLoading());
        LoadHookWidget::Hook() = nullptr;
        EXPECT_TRUE(CWidgetLoad(c.widget, c.element, m_Templates).Loaded());
    }
}

} // namespace
