/*
 * Checks the utility functions scripts reach (FormatString, the T_ and _T text conversions, and
 * the zq.misc file, folder, clipboard, message box and geometry helpers) by running chunks in the
 * fixture's host and comparing each result as text. Most tests hand a table of chunks and expected
 * texts to ExpectCases. FilesAndFolders walks its own pairs because its paths are built at run
 * time, and it also checks that no chunk logs anything. SetUp runs the base fixture before
 * kHelpers, since the helpers are defined in the host that fixture makes and every geometry case
 * calls them.
 */
#include "tests/luaapi/LuaApiFixture.h"

#include "support/TempDir.h"

#include <unistd.h>

#include <climits>

namespace luaapitest {
namespace {

// Shorthands the cases share: M is zq.misc, F prints a number with four decimals so float results
// compare as text, V prints a vector's X and Y that way, and FV builds a FloatVector.
const char kHelpers[] = R"(
M = zq.misc
function F(x) return string.format('%.4f', x) end
function V(v) return F(v.X) .. ',' .. F(v.Y) end
function FV(x, y) return M.FloatVector(x, y) end
)";

class ScriptUtilityTest : public LuaApiTest {
protected:
    void SetUp() override
    {
        LuaApiTest::SetUp();
        // A failure here stops the test before any case, since the later chunks may call these
        // globals.
        ASSERT_TRUE(m_Lua->Run(kHelpers));
    }
    // A Lua string literal of the path.
    static std::string Quoted(const std::string& path) { return "'" + path + "'"; }
};

TEST_F(ScriptUtilityTest, FormatString)
{
    // The cases also show the limits. A width of 99999 yields 9999 characters, two 20000-character
    // arguments yield 32767, an unsigned -1 prints as 4294967295, and the l length modifier is
    // accepted for both text and numbers.
    const Case cases[] = {
        {"return FormatString('%s has %d', 'Ann', 3).c_str()", "Ann has 3"},
        {"return FormatString('%d/%d', 3, 4).c_str()", "3/4"},
        {"return FormatString('%d: %s', 7, 'x').c_str()", "7: x"},
        {"return FormatString('%s-%s', 'a', 'b').c_str()", "a-b"},
        {"return FormatString('%s', '\xD0\x96').c_str()", "\xD0\x96"},
        {"return FormatString('%x %X %o %u', 255, 255).c_str()", "ff FF %o %u"},
        {"return FormatString('%05d|%-3d|%3d', 42, 7).c_str()", "00042|7  |%3d"},
        {"return FormatString('[%-4s][%4s]', 'ab', 'cd').c_str()", "[ab  ][  cd]"},
        {"return FormatString('%.2s', 'abcd').c_str()", "ab"},
        {"return FormatString('%d%%', 5).c_str()", "5%"},
        {"return FormatString('%u', -1).c_str()", "4294967295"},
        {"return FormatString('%c', 65).c_str()", "A"},
        {"return FormatString('%ls and %ld', 'w', 2).c_str()", "w and 2"},
        // Directives without a fitting argument, and conversions scripts cannot feed, stay as written.
        {"return FormatString('%s', 5).c_str()", "%s"},
        {"return FormatString('%d %d', 1).c_str()", "1 %d"},
        {"return FormatString('%n%f%p %d', 1).c_str()", "%n%f%p 1"},
        {"return FormatString('%99999d', 1).length()", "9999"},
        {"return FormatString('%', 1).c_str()", "%"},
        {"return FormatString('%s%s', std.wstring(20000, 'x'), std.wstring(20000, 'y')).length()", "32767"},
    };
    ExpectCases(cases);
}

TEST_F(ScriptUtilityTest, TextConversionsAndBits)
{
    // T_ gives a narrow string and _T a wide one. The two-byte narrow text becomes a single wide
    // character, and nil through _T gives an empty string.
    const Case cases[] = {
        {"return T_(std.wstring('\xD0\x96' .. 'a')).c_str()", "\xD0\x96" "a"},
        {"return T_('abc').c_str()", "abc"},
        {"return T_(std.string('abc')).c_str()", "abc"},
        {"return _T('\xD0\x96').length()", "1"},
        {"return _T(std.string('ab')).length()", "2"},
        {"return tostring(_T(std.wstring('ab')))", "ab"},
        {"return _T(nil).empty()", "true"},
        // A text that does not fit the conversion buffer (65535 with the terminator) gives nothing.
        {"return T_(std.wstring(65534, 'x')).length()", "65534"},
        {"return T_(std.wstring(65535, 'x')).length()", "0"},
        {"return _T(std.string(65535, 'x')).length()", "0"},
        {"return M.StringCompare('abc', 'abc')", "true"},
        {"return M.StringCompare('abc', 'abd')", "true"},
        {"return M.StringCompare('b', 'abc')", "false"},
        {"return M.StringCompare('ab', 'abc')", "true"},
        {"return M.BitwiseXor(6, 3)", "5"},
        {"return M.BitwiseAnd(-1, 255)", "255"},
        {"return M.BitwiseOr(1, 4)", "5"},
        {"return M.BitwiseAnd(7.9, 3)", "3"},
    };
    // StringCompare answers true when the first text sorts at or before the second, as 'ab' before
    // 'abc' and 'b' after 'abc' show. The bitwise helpers drop fractions, so 7.9 and 3 give 3.
    ExpectCases(cases);
}

TEST_F(ScriptUtilityTest, FilesAndFolders)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(zqtest::WriteFile(dir.File("abc.txt"), "abc"));
    ASSERT_TRUE(zqtest::WriteFile(dir.File("empty.txt"), ""));
    std::string data;
    // 100000 bytes, each below 251, so that Compress and Uncompress work on a long, varied input
    // and not on a short or uniform one.
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>((i * 7919) % 251);
    ASSERT_TRUE(zqtest::WriteFile(dir.File("data.bin"), data));
    const std::string d = dir.Path();

    // An empty file, a missing file and nil all give -1 from CalcFileCRC. Compress and Uncompress
    // answer false when their source is missing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // The register started from 0 and not complemented, not the usual CRC-32 of "abc".
        {"return M.CalcFileCRC(" + Quoted(d + "/abc.txt") + ")", "-899311408"},
        {"return M.CalcFileCRC(" + Quoted(d + "/empty.txt") + ")", "-1"},
        {"return M.CalcFileCRC(" + Quoted(d + "/missing") + ")", "-1"},
        {"return M.CalcFileCRC(nil)", "-1"},
        {"return M.Compress(" + Quoted(d + "/data.bin") + ", " + Quoted(d + "/data.gz") + ")", "true"},
        {"return M.Uncompress(" + Quoted(d + "/data.gz") + ", " + Quoted(d + "/back.bin") + ")", "true"},
        {"return M.Compress(" + Quoted(d + "/missing") + ", " + Quoted(d + "/x.gz") + ")", "false"},
        {"return M.Uncompress(" + Quoted(d + "/missing.gz") + ", " + Quoted(d + "/x.bin") + ")", "false"},
        {"return M.CheckExistPath(" + Quoted(d) + ")", "true"},
        {"return M.CheckExistPath(" + Quoted(d + "/abc.txt") + ")", "true"},
        {"return M.CheckExistPath(" + Quoted(d + "/missing") + ")", "false"},
        {"return M.AppendPath('saves', 'slot1').c_str()", "saves/slot1"},
        {"return M.AppendPath('saves/', 'slot1').c_str()", "saves/slot1"},
        {"M.SetNamedFullAccess(" + Quoted(d) + ", true) return M.CheckExistPath(" + Quoted(d) + ")", "true"},
    };
    TakeLog();
    // Each chunk must also leave the log empty, so the failing calls answer false or -1 without
    // writing a report.
    for (const auto& [code, result] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Eval(code), result);
        EXPECT_EQ(TakeLog(), "");
    }
    // The uncompressed copy must match the generated bytes exactly, which shows Compress and
    // Uncompress make a full round trip.
    EXPECT_EQ(zqtest::ReadFile(dir.File("back.bin")), data);
}

TEST_F(ScriptUtilityTest, CurrentFolder)
{
    // The process's working folder is saved first and restored at the end, since
    // SetCurrentDirectory changes it for every later test in the run.
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    zqtest::TempDir dir;
    // GetCurrentDirectory reads back the folder just set, so the result equals the temporary
    // folder's path.
    EXPECT_EQ(Eval("M.SetCurrentDirectory(" + Quoted(dir.Path()) + ") return M.GetCurrentDirectory().c_str()"),
              dir.Path());
    // Failures are silent and change nothing.
    EXPECT_EQ(Eval("M.SetCurrentDirectory(nil) M.SetCurrentDirectory('/no/such/folder') "
                   "return M.GetCurrentDirectory().c_str()"),
              dir.Path());
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(ScriptUtilityTest, ClipboardWithoutTheWindowSystemFails)
{
    // Writing fails, and reading answers false without filling the string it was given, which
    // stays empty.
    const Case cases[] = {
        {"return M.WriteWindowsClipboardAsText('x')", "false"},
        {"local s = std.wstring('kept') return tostring(M.ReadWindowsClipboardAsText(s)) .. tostring(s.empty())",
         "falsetrue"},
    };
    ExpectCases(cases);
}

TEST_F(ScriptUtilityTest, MessageBoxesAreLoggedAndIgnoreTheirFlags)
{
    // The log is emptied first so the later search sees only the boxes' reports. Standard error is
    // captured to show that nothing is shown while messages are suppressed.
    TakeLog();
    ::testing::internal::CaptureStderr();
    m_Lua->Run("zq.misc.MessageBox('the text', 'the caption', 4)");
    // With no caption argument the box is logged under the caption Message, and the number after
    // the text changes nothing.
    m_Lua->Run("zq.misc.MessageBoxW('wide text', 1)");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const std::string log = TakeLog();
    EXPECT_NE(log.find("caption: the caption\nmessage: the text\n"), std::string::npos) << log;
    EXPECT_NE(log.find("caption: Message\nmessage: wide text\n"), std::string::npos) << log;

    // Switched on, the box is shown (standard error stands in for it without a display).
    zq::diag::message::Supress(false);
    ::testing::internal::CaptureStderr();
    // With suppression off, the box goes to standard error as the caption, a colon and the text.
    m_Lua->Run("zq.misc.MessageBoxW('shown', 3)");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Message: shown\n");
}

TEST_F(ScriptUtilityTest, Geometry)
{
    // Worked cases: projecting (3,5) onto the line through (0,0) and (10,0) gives (3,0). Parallel
    // lines answer false and leave out at (9,9). GetAngle answers false and 0 when the first two
    // points coincide, and its sign follows the direction of turn, -1.5708 from (1,0) to (0,1). In
    // the 100 by 50 rectangle, (25,40) maps to the local position (0.25,0.8).
    const Case cases[] = {
        {"return F(M.CalculateFloatVectorModule(FV(3, 4)))", "5.0000"},
        {"return V(M.GetOrthogonalPos(FV(0, 0), FV(10, 0), FV(3, 5)))", "3.0000,0.0000"},
        {"return V(M.GetOrthogonalPos(FV(2, 0), FV(2, 10), FV(7, 5)))", "2.0000,5.0000"},
        {"return V(M.GetOrthogonalPos(FV(0, 0), FV(10, 10), FV(0, 10)))", "5.0000,5.0000"},
        {"local out = FV(9, 9) return tostring(M.GetLinesIntersect(FV(0, 0), FV(2, 2), FV(0, 2), FV(2, 0), out)) "
         ".. ' ' .. V(out)",
         "true 1.0000,1.0000"},
        {"local out = FV(9, 9) return tostring(M.GetLinesIntersect(FV(0, 0), FV(1, 0), FV(0, 1), FV(1, 1), out)) "
         ".. ' ' .. V(out)",
         "false 9.0000,9.0000"},
        {"return V(M.GetBezierPos(FV(1, 2), FV(9, 8), FV(3, 7), FV(5, 0), 0))", "1.0000,2.0000"},
        {"return V(M.GetBezierPos(FV(1, 2), FV(9, 8), FV(3, 7), FV(5, 0), 1))", "9.0000,8.0000"},
        {"local p = M.GetAngle(FV(1, 1), FV(1, 1), FV(0, 1)) return tostring(p.first) .. ' ' .. p.second", "false 0"},
        {"local p = M.GetAngle(FV(0, 0), FV(1, 0), FV(0, 1)) return tostring(p.first) .. ' ' .. F(p.second)",
         "true -1.5708"},
        {"local p = M.GetAngle(FV(0, 0), FV(1, 0), FV(0, -1)) return F(p.second)", "1.5708"},
        {"local q = M.Poly4FromRect(M.FloatRect(0, 0, 100, 50)) return V(q.Point(1)) .. ' ' .. V(q.Point(3))",
         "100.0000,0.0000 0.0000,50.0000"},
        {"local q = M.Poly4FromPoints(FV(1, 2), FV(3, 4), FV(5, 6), FV(7, 8)) return V(q.Point(0)) .. ' ' .. "
         "V(q.Point(3))",
         "1.0000,2.0000 7.0000,8.0000"},
        {"return V(M.Poly4ConvertToLocalPos(M.Poly4FromRect(M.FloatRect(0, 0, 100, 50)), FV(25, 40)))",
         "0.2500,0.8000"},
        // Within 0.1 of a corner the corner's coordinates come out exactly.
        {"local q = M.Poly4FromRect(M.FloatRect(0, 0, 100, 50)) local a = M.Poly4ConvertToLocalPos(q, FV(99.95, 49.95)) "
         "local b = M.Poly4ConvertToLocalPos(q, FV(0.05, 0.05)) return a.X .. a.Y .. b.X .. b.Y",
         "1100"},
        {"local q = M.Poly4FromPoints(FV(0, 0), FV(4, 0), FV(5, 2), FV(1, 2)) "
         "return V(M.Poly4ConvertToAbsPos(q, FV(0.5, 0.5)))",
         "2.5000,1.0000"},
        {"local q = M.Poly4FromPoints(FV(0, 0), FV(4, 1), FV(5, 3), FV(-1, 4)) "
         "return V(M.Poly4ConvertToLocalPos(q, M.Poly4ConvertToAbsPos(q, FV(0.3, 0.6))))",
         "0.3000,0.6000"},
        {"return M.MatrixIdentity().Elem(1, 1) .. M.MatrixIdentity().Elem(1, 0)", "10"},
        {"return V(FV(1, 2) * M.MatrixTranslation(10, 20))", "11.0000,22.0000"},
        {"return V(FV(1, 2) * M.MatrixScale(2, 3))", "2.0000,6.0000"},
        {"return V(FV(5, 7) * M.MatrixScale(2, 3, 5, 7))", "5.0000,7.0000"},
        {"local v = FV(1, 0) * M.MatrixRotation(math.pi / 2) return tostring(math.abs(v.X) < 1e-6) .. F(v.Y)",
         "true1.0000"},
        {"return V(FV(3, 4) * M.MatrixRotation(1.1, 3, 4))", "3.0000,4.0000"},
        {"local m = M.MatrixInvert(M.MatrixScale(2, 4)) return m.Elem(0, 0) .. ',' .. m.Elem(1, 1) .. ',' .. "
         "m.Elem(2, 2)",
         "0.5,0.25,1"},
        {"local m = M.MatrixTranslation(3, 4) * M.MatrixInvert(M.MatrixTranslation(3, 4)) "
         "return m.Elem(2, 0) .. ',' .. m.Elem(2, 1)",
         "0,0"},
    };
    // Vectors multiply on the left of matrices, and the three-argument scale and rotation keep
    // their given centre fixed. Inverting scale 2 and 4 gives 0.5 and 0.25 with 1 in the last
    // diagonal element, and a translation times its inverse leaves elements (2,0) and (2,1) at
    // zero.
    ExpectCases(cases);
}

} // namespace
} // namespace luaapitest
