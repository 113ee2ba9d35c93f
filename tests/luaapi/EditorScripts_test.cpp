#include "tests/luaapi/ScriptHostFixture.h"

#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/gui/WidgetManager.h"
#include "engine/gui/Window.h"

namespace luaapitest {
namespace {

// The editors as a layout declares them, in the application's main window; the script finds them
// there.
class EditorScriptsTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        const std::string xml =
            "<?xml version=\"1.0\"?><root><GUITemplates><scroll_template id=\"v\" vertical=\"true\"/>"
            "<scroll_template id=\"h\"/></GUITemplates>"
            "<window id=\"editors\" width=\"1024\" height=\"768\">"
            "<time_line_widget id=\"timeline\" abs_pos=\"true\" width=\"600\" height=\"200\" length=\"10\" "
            "frames_per_second=\"10\" step_line=\"5\" font=\"main\" keypoint_image=\"puff\" anim_image_normal=\"puff\" "
            "anim_image_assigned=\"puff\" anim_bar_image=\"puff\" scale_bar_image=\"puff\" thumb_image=\"puff\">"
            "<button_widget id=\"button_close\" abs_pos=\"true\" width=\"20\" height=\"20\"/>"
            "<image_widget id=\"panel_labels\" abs_pos=\"true\" width=\"10\" height=\"10\"/>"
            "<image_widget id=\"panel_main\" abs_pos=\"true\" x=\"100\" width=\"10\" height=\"10\">"
            "<image_widget id=\"panel_scale\" abs_pos=\"true\" width=\"10\" height=\"30\"/>"
            "<image_widget id=\"panel_animations\" abs_pos=\"true\" width=\"10\" height=\"10\"/></image_widget>"
            "<image_widget id=\"panel_animation_bar\" abs_pos=\"true\" width=\"10\" height=\"20\"/>"
            "<named_object name=\"vertical_scroll\"><vertical_scroll scroll_template=\"v\" width=\"16\"/></named_object>"
            "<named_object name=\"horizontal_scroll\"><horizontal_scroll scroll_template=\"h\" height=\"16\"/>"
            "</named_object></time_line_widget>"
            "<transformation_widget id=\"tool\" abs_pos=\"true\" width=\"1024\" height=\"768\"/>"
            "</window></root>";
        ASSERT_TRUE(m_Settings.ParseXml(xml));
        const zq::core::CSettingsGroup& root = m_Settings.GetFirstChild();
        m_Window.reset(new zq::gui::CWindow());
        m_Window->Load(root.GetChild("window"), root.GetChild("GUITemplates"));
        zq::core::g_Application->SetMainWindow(m_Window);
        // The manager takes a new main window at its next update.
        zq::core::g_Application->GetWidgetManager().Update();
    }

    void TearDown() override
    {
        zq::core::g_Application->SetMainWindow(zq::gui::CWindow::Ptr());
        m_Window.reset();
        ScriptHostTest::TearDown();
    }

    zq::core::CSettings m_Settings;
    zq::gui::CWindow::Ptr m_Window;
};

TEST_F(EditorScriptsTest, TimelineAndTransformationTool)
{
    RunScript("gui_editors.lua");
}

} // namespace
} // namespace luaapitest
