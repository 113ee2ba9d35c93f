/*
 * Checks the zq.diag and zq.replay modules as scripts see them. The diag cases run a call, take
 * the captured log, and compare it from its fifteenth character on, so the leading part of each
 * line is not compared. Message boxes are always logged; only when switched on do they also write
 * caption and text to stderr, which the test captures. The replay cases drive the shared playback
 * and record singletons from scripts, check them from C++, and save and load an event file in a
 * temporary directory.
 */
#include "tests/luaapi/LuaApiFixture.h"

#include "engine/core/Playback.h"
#include "engine/core/Record.h"
#include "support/TempDir.h"

namespace luaapitest {
namespace {

using DiagModuleTest = LuaApiTest;
using ReplayModuleTest = LuaApiTest;

TEST_F(DiagModuleTest, LevelsAndLogLines)
{
    const Case cases[] = {
        {"return zq.diag.LogTrace", "0"},
        {"return zq.diag.LogInfo", "1"},
        {"return zq.diag.LogWarning", "2"},
        {"return zq.diag.LogError", "3"},
    };
    ExpectCases(cases);

    struct Line {
        const char* code;
        const char* line;
    };
    // The level is written as given: 7 stays 7, true becomes 1, and a nil tag or text gives an
    // empty field.
    const Line lines[] = {
        // The text is the line itself: percent signs are not a format.
        {"zq.diag.LogA('game', zq.diag.LogWarning, '100% done %s %n')", "[game][2]: 100% done %s %n\n"},
        {"zq.diag.LogW('game', zq.diag.LogInfo, '\xD0\x96 %d')", "[game][1]: \xD0\x96 %d\n"},
        {"zq.diag.LogA('game', 7, 'odd level')", "[game][7]: odd level\n"},
        {"zq.diag.LogA('game', true, 'a boolean counts as 1')", "[game][1]: a boolean counts as 1\n"},
        {"zq.diag.LogA(nil, 1, nil)", "[][1]: \n"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.code);
        ASSERT_TRUE(m_Lua->Run(l.code));
        const std::string log = TakeLog();
        // Guards the substr below, which would throw std::out_of_range on a log shorter than 14
        // characters.
        ASSERT_GE(log.size(), 14u);
        EXPECT_EQ(log.substr(14), l.line);
    }

    // No overload takes a string level, so the binding logs a candidates report instead of a line
    // under [game].
    m_Lua->Run("zq.diag.LogA('game', 'high', 'text')");
    const std::string report = TakeLog();
    EXPECT_NE(report.find("Can't match function to call zq.diag.LogA, candidates are:"), std::string::npos) << report;
    EXPECT_EQ(report.find("[game]"), std::string::npos) << report;
}

TEST_F(DiagModuleTest, MessageBoxesShowOnlyWhenSwitchedOn)
{
    struct Step {
        const char* code;
        const char* logged;
        const char* shown;
    };
    // The switch persists in the host between steps: boxes show from the second step through the
    // fifth and stop once Supress(true) runs.
    const Step steps[] = {
        // Boxes start switched off: logged, not shown.
        {"zq.diag.message.ShowA('one')", "caption: Message\nmessage: one\n", ""},
        {"zq.diag.message.Supress(false) zq.diag.message.ShowA('two')", "caption: Message\nmessage: two\n",
         "Message: two\n"},
        {"zq.diag.message.ShowA('Cap', 'three')", "caption: Cap\nmessage: three\n", "Cap: three\n"},
        {"zq.diag.message.ShowW('\xD0\x96', 'four')", "caption: \xD0\x96\nmessage: four\n", "\xD0\x96: four\n"},
        {"zq.diag.message.ShowW('five')", "caption: Message\nmessage: five\n", "Message: five\n"},
        {"zq.diag.message.Supress(true) zq.diag.message.ShowA('six')", "caption: Message\nmessage: six\n", ""},
    };
    // Drops whatever was logged before, so each step's log holds only its own message line.
    TakeLog();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(m_Lua->Run(s.code));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), s.shown);
        const std::string log = TakeLog();
        ASSERT_GE(log.size(), 14u);
        // Every box is logged under the tag "message" at level 1, whether or not it was shown.
        EXPECT_EQ(log.substr(14), std::string("[message][1]: ") + s.logged);
    }
}

TEST_F(ReplayModuleTest, SingletonsAreSharedAndNotMadeByScripts)
{
    // The singletons outlive a test, so both are stopped first to give the cases a known state.
    zq::replay::CPlayback::Instance().Stop();
    zq::replay::CRecord::Instance().Stop();
    const Case cases[] = {
        {"return zq.replay.g_Playback.Instance().IsPlaying()", "false"},
        {"zq.replay.g_Playback.Instance().Start() return zq.replay.g_Playback.Instance().IsPlaying()", "true"},
        {"zq.replay.g_Playback.Instance().Stop() return zq.replay.g_Playback.Instance().IsPlaying()", "false"},
        {"return zq.replay.g_Record.Instance().IsRecording()", "false"},
        {"zq.replay.g_Record.Instance().Start() return zq.replay.g_Record.Instance().IsRecording()", "true"},
    };
    // Starting may log the time system's choice of clock; nothing else is checked here.
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.code), c.result) << c.code;
    // C++ sees the recording the script started, so the script and C++ reach the same instance.
    EXPECT_TRUE(zq::replay::CRecord::Instance().IsRecording());
    ASSERT_TRUE(m_Lua->Run("zq.replay.g_Record.Instance().Stop()"));
    EXPECT_FALSE(zq::replay::CRecord::Instance().IsRecording());

    // Without constructors the class tables cannot be called.
    EXPECT_EQ(Eval("return zq.replay.CRecord()"), "error");
    EXPECT_NE(TakeLog().find("attempt to call"), std::string::npos);
    EXPECT_EQ(Eval("return zq.replay.CPlayback()"), "error");
    EXPECT_NE(TakeLog().find("attempt to call"), std::string::npos);

    // The script's values do not own the singletons: collecting them deletes nothing.
    ASSERT_TRUE(m_Lua->Run("local p = zq.replay.g_Playback.Instance() p = nil collectgarbage() collectgarbage()"));
    EXPECT_FALSE(zq::replay::CPlayback::Instance().IsPlaying());
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ReplayModuleTest, EventsAreSavedAndLoaded)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("events.rec");
    // A nil path gives false from both calls.
    const Case cases[] = {
        {"return zq.replay.g_Playback.Instance().LoadEvents(nil)", "false"},
        {"return zq.replay.g_Record.Instance().SaveEvents(nil)", "false"},
    };
    ExpectCases(cases);
    // A path in a folder that does not exist fails, and the log names the write failure.
    EXPECT_EQ(Eval("return zq.replay.g_Record.Instance().SaveEvents('/no/such/folder/events.rec')"), "false");
    EXPECT_NE(TakeLog().find("cannot write the replay file"), std::string::npos);
    EXPECT_EQ(Eval("return zq.replay.g_Record.Instance().SaveEvents('" + path + "')"), "true");
    EXPECT_EQ(Eval("return zq.replay.g_Playback.Instance().LoadEvents('" + path + "')"), "true");
    // Clears the log so the missing-file load below starts from an empty log.
    TakeLog();
    EXPECT_EQ(Eval("return zq.replay.g_Playback.Instance().LoadEvents('" + dir.File("missing.rec") + "')"), "false");
}

} // namespace
} // namespace luaapitest
