#include "tests/luaapi/ScriptHostFixture.h"

namespace luaapitest {
namespace {

// The editors in the application's main window; the script finds them there.
class EditorScriptsTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ShowLayout("editors.xml");
    }
};

TEST_F(EditorScriptsTest, TimelineAndTransformationTool)
{
    RunScript("gui_editors.lua");
}

} // namespace
} // namespace luaapitest
