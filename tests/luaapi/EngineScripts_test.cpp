#include "tests/luaapi/ScriptHostFixture.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/Widget.h"
#include "engine/lua/binding/Binding.h"
#include "support/ScopedClips.h"

#include <map>
#include <memory>
#include <string>

namespace luaapitest {
namespace {

// A widget that counts its live instances, so scripts can see when the engine deletes one.
class CounterWidget : public zq::gui::CWidget {
public:
    explicit CounterWidget(const Id& id) : CWidget(id) { ++s_Live; }
    ~CounterWidget() override { --s_Live; }
    // Counts what the children report, by action name.
    void OnChildAction(const char* action, CWidget* sender) override
    {
        ++s_Actions[action];
        CWidget::OnChildAction(action, sender);
    }
    inline static int s_Live = 0;
    inline static std::map<std::string, int> s_Actions;
};

// zq.gui.CounterWidget in the test's host, beside the engine's classes.
void BindCounterWidget(zq::lua::CLua& lua)
{
    using namespace mluabind;
    CHost::BeginBinding(&lua);
    NamespaceDeclaration* gui = MakeNamespaceDeclaration("gui");
    gui->AddClass(MakeCCl<CounterWidget>("CounterWidget").Base<zq::gui::CWidget>().ExplicitConstructor<const CounterWidget::Id&>())
        .AddClass(RegisterPtrTClass<CounterWidget>("CounterWidgetPtrT"));
    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(gui);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

// Each namespace's script runs in the host "main" with the whole engine API bound.
class EngineScriptsTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        BindCounterWidget(*m_Lua);
        m_Counters["widgets"] = [] { return CounterWidget::s_Live; };
        CounterWidget::s_Actions.clear();
        for (const char* action : {"pressed", "value_changed", "line_selected", "text_changed", "check_changed",
                                   "change_checked"})
            m_Counters[std::string("action ") + action] = [action] { return CounterWidget::s_Actions[action]; };
    }
};

TEST_F(EngineScriptsTest, Core)
{
    RunScript("core.lua");
}

TEST_F(EngineScriptsTest, Graphics)
{
    RunScript("graphics.lua");
}

// "door": an image object "knob" at (5, 6), and "rider" on the path "route".
class MiscScriptTest : public EngineScriptsTest {
protected:
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        static const char kClips[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Clips>\n"
                                     "<Clip id=\"door\" x=\"0\" y=\"0\" w=\"40\" h=\"20\">"
                                     "  <image id=\"knob\" p=\"5 6\" vis=\"true\"/>"
                                     "  <path id=\"route\" p=\"0 0\" py=\"0 0 100 0 100 100 0 100\" closed=\"false\">"
                                     "    <p p1=\"0 0.5\" p2=\"0 0.5\" a=\"0 0.5\"/><p p1=\"1 0.5\" p2=\"1 0.5\" a=\"1 0.5\"/>"
                                     "  </path>"
                                     "  <image id=\"rider\" path=\"route\" snap=\"true\" vis=\"true\" p=\"30 90\"/>"
                                     "</Clip>"
                                     "</Clips>\n";
        m_Clips = std::make_unique<zqtest::ScopedClips>(kClips);
        ASSERT_TRUE(m_Clips->IsLoaded());
    }
    void TearDown() override
    {
        EngineScriptsTest::TearDown();
        m_Clips.reset();
    }

    std::unique_ptr<zqtest::ScopedClips> m_Clips;
};

TEST_F(MiscScriptTest, Misc)
{
    RunScript("misc.lua");
}

TEST_F(EngineScriptsTest, Gui)
{
    RunScript("gui.lua");
    // Nothing the script made outlives its values and the tree that held it.
    EXPECT_EQ(CounterWidget::s_Live, 0);
}

TEST_F(EngineScriptsTest, GuiWidgets)
{
    RunScript("gui_widgets.lua");
    EXPECT_EQ(CounterWidget::s_Live, 0);
}

TEST_F(EngineScriptsTest, GuiTree)
{
    RunScript("gui_tree.lua");
}

} // namespace
} // namespace luaapitest
