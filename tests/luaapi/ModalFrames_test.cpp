#include "tests/luaapi/ScriptHostFixture.h"

#include "core/AppFixture.h"

#include "engine/misc/CallScope.h"

namespace luaapitest {
namespace {

// The main window of modal_frames.xml over a platform whose nested loop runs the application's
// frames; scripts read how many objects wait to be deleted as live("waiting").
class ModalFramesTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ShowLayout("modal_frames.xml");
        zq::core::g_Application->SetSystemIntegration(&m_Platform);
        m_Counters["waiting"] = [] { return static_cast<int>(zq::misc::CCallScope::GetRetiredCount()); };
    }
    void TearDown() override
    {
        zq::core::g_Application->SetSystemIntegration(nullptr);
        ScriptHostTest::TearDown();
    }

    std::vector<std::string> m_Events;
    apptest::FakeSystemIntegration m_Platform{m_Events};
};

TEST_F(ModalFramesTest, WhatTheFramesOfAModalWindowMakeAndLetGoOfGoesWithEachFrame)
{
    RunScript("modal_frames.lua");
}

TEST_F(ModalFramesTest, WhatTheFramesOfAModalWindowTwoDeepMakeAndLetGoOfGoesWithEachFrame)
{
    RunScript("modal_frames_nested.lua");
}

TEST_F(ModalFramesTest, AModalWindowsResultIsReadFromTheWindowItWasGivenNotFromTheScriptsPointer)
{
    RunScript("modal_pointer.lua");
}

} // namespace
} // namespace luaapitest
