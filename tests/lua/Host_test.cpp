/*
 * Tests of the script host: how a reported binding error acts on a bare host versus an engine
 * host, dotted-path global lookups that must leave the Lua stack as found, the binding phase's
 * effect on the current-host stack, the shared memory pool's one-time sizing and usage count, and
 * the panic handler for errors raised outside a protected call. Each test builds its own hosts.
 * Log checks read only from an offset taken just before the action, so earlier lines of the same
 * log can't match.
 */
#include "engine/lua/Host.h"

#include "engine/lua/Lua.h"
#include "engine/lua/MemoryPool.h"
#include "tests/lua/LuaFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using mluabind::CHost;
using zq::lua::CLua;

namespace {

// Needs only the fixture's game folder and log, and its teardown check that no host is left
// current.
class HostTest : public zqtest::LuaFixture {};

// A bound function that meets a binding error halfway.
int FailHalfway(lua_State* L)
{
    // Reports through whichever host the test made current: the bare host is expected to raise
    // here, the engine host to log the error and return.
    mluabind::GetCurrentLua()->ReportError("no overload for %s(%d)", "Move", 7);
    // Reached only when ReportError returns; this text becomes the call's one result.
    lua_pushstring(L, "went on");
    return 1;
}

} // namespace

TEST_F(HostTest, ABareHostRaisesReportedErrorsAnEngineHostShowsThemAndGoesOn)
{
    // status is lua_pcall's expected code and result the expected top value (error message or
    // return). logged says whether both a channel line and an error box must appear.
    struct Case {
        const char* name;
        std::unique_ptr<CHost> host;
        int status;
        const char* result;
        bool logged;
    };
    Case cases[] = {
        {"bare host", std::make_unique<CHost>(), LUA_ERRRUN, "no overload for Move(7)", false},
        {"engine host", std::make_unique<CLua>("", false), 0, "went on", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log size before the call, so the substr below sees only this case's lines.
        const std::size_t from = Log().size();
        lua_State* L = c.host->GetLuaState();
        // Makes the host current for FailHalfway's GetCurrentLua; popped right after the call so
        // the fixture's teardown finds no host current.
        mluabind::PushCurrentLua(c.host.get());
        lua_pushcfunction(L, &FailHalfway);
        // With one result requested, the top holds the error message on failure or the returned
        // string on success, so the single pop below balances both.
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), c.status);
        mluabind::PopCurrentLua();
        EXPECT_STREQ(lua_tostring(L, -1), c.result);
        lua_pop(L, 1);
        const std::string log = Log().substr(from);
        // For the bare host both this channel line and the error box must be absent.
        EXPECT_EQ(log.find("[lua][3]: no overload for Move(7)\n") != std::string::npos, c.logged) << log;
        EXPECT_EQ(log.find("caption: Lua Error\nmessage: no overload for Move(7)\n") != std::string::npos, c.logged)
            << log;
    }
}

TEST_F(HostTest, HasGlobalWalksDottedPathsAndLeavesTheStack)
{
    struct Case {
        const char* setup;
        const char* path;
        bool found;
        const char* logged; // a lookup that raised
    };
    // Covers a non-table in the path, a false value (found, since only nil counts as missing),
    // deeper and partial paths, empty and trailing-dot paths, and metatables. An __index function
    // answers any key, and a userdata's __index table answers only its own keys. A userdata
    // without a metatable, or with an __index that errors, is logged and counts as not found.
    const Case cases[] = {
        {"a = 5", "a.b", false, nullptr},
        {"a = {b = false}", "a.b", true, nullptr},
        {"a = {b = {c = 1}}", "a.b.c", true, nullptr},
        {"a = {b = {c = 1}}", "a.b.d", false, nullptr},
        {"a = {b = {c = 1}}", "a.b", true, nullptr},
        {"", "missing", false, nullptr},
        {"", "", false, nullptr},
        {"a = {}", "a.", false, nullptr},
        // Strings have an __index too, but only tables and full userdata are walked.
        {"s = 'text'", "s.len", false, nullptr},
        {"t = setmetatable({}, {__index = function(_, k) return k end})", "t.anything", true, nullptr},
        {"u = newproxy(true) getmetatable(u).__index = {field = 1}", "u.field", true, nullptr},
        {"u = newproxy(true) getmetatable(u).__index = {field = 1}", "u.other", false, nullptr},
        {"u = newproxy(false)", "u.field", false, "lookup of u.field failed: attempt to index"},
        {"u = newproxy(true) getmetatable(u).__index = function() error('no such member', 0) end", "u.x", false,
         "lookup of u.x failed: no such member"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.path);
        CLua host("", false);
        lua_State* L = host.GetLuaState();
        ASSERT_TRUE(host.Run(std::string(c.setup))) << Log();
        // A sentinel below anything the lookups may push; it must still be the only value
        // afterwards.
        lua_pushinteger(L, 42);
        const std::size_t from = Log().size();

        // All three overloads must agree and leave only the sentinel.
        EXPECT_EQ(host.HasGlobal(c.path), c.found);
        EXPECT_EQ(host.HasGlobal(std::string(c.path)), c.found);
        EXPECT_EQ(CHost::HasGlobal(L, c.path), c.found);
        ASSERT_EQ(lua_gettop(L), 1);
        // Unlike HasGlobal, this leaves the found value on top and pushes nothing when not found.
        EXPECT_EQ(CHost::PushGlobalByPath(L, c.path), c.found);
        ASSERT_EQ(lua_gettop(L), c.found ? 2 : 1);
        if (c.found) {
            // Even a found false is not nil: a = {b = false} leaves false here.
            EXPECT_FALSE(lua_isnil(L, -1));
            lua_pop(L, 1);
        }
        EXPECT_EQ(lua_tointeger(L, 1), 42);

        const std::string log = Log().substr(from);
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("[lua]"), std::string::npos) << log;
    }
}

TEST_F(HostTest, PushGlobalByPathLeavesTheValueItFound)
{
    CLua host("", false);
    lua_State* L = host.GetLuaState();
    ASSERT_TRUE(host.Run(std::string("zq = {gui = {Foo = 'the value'}}")));
    ASSERT_TRUE(CHost::PushGlobalByPath(L, "zq.gui.Foo"));
    // The value is pushed onto an otherwise empty stack, at index 1.
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "the value");
}

TEST_F(HostTest, ABindingPhaseMakesItsHostCurrent)
{
    CHost outer;
    CHost host;
    // outer is made current the ordinary way, which must not make it the binding host.
    mluabind::PushCurrentLua(&outer);
    EXPECT_EQ(CHost::GetBindingHost(), nullptr);
    // BeginBinding is expected to also push the host as current, so GetCurrentLua sees it above
    // outer.
    CHost::BeginBinding(&host);
    EXPECT_EQ(CHost::GetBindingHost(), &host);
    EXPECT_EQ(mluabind::GetCurrentLua(), &host);
    // Clears the binding host and brings back outer as current; outer is then popped so the stack
    // ends empty for the fixture's check.
    CHost::EndBinding();
    EXPECT_EQ(CHost::GetBindingHost(), nullptr);
    EXPECT_EQ(mluabind::GetCurrentLua(), &outer);
    mluabind::PopCurrentLua();
}

TEST_F(HostTest, ThePoolIsMadeOnceWithTheSizeSetBeforeAndCountsEveryHost)
{
    mluabind::CMemoryPool& pool = mluabind::CMemoryPool::Instance();
    // The pool is a process-wide singleton. fresh records whether this test creates it, because an
    // earlier creation would already have fixed its size.
    const bool fresh = !pool.IsCreated();
    // Set before any host exists; the first host then creates the pool with it.
    CHost::SetMemoryPoolSize(6 * 1024 * 1024);
    auto first = std::make_unique<CLua>("", false);
    ASSERT_TRUE(pool.IsCreated());
    // Only a process whose first host this is shows the size taking effect (each test runs alone
    // under ctest).
    if (fresh) {
        EXPECT_EQ(pool.GetSize(), 6u * 1024 * 1024);
    }
    const std::size_t size = pool.GetSize();
    // Once the pool exists, a new size is expected only to log a level 2 line; the pool keeps its
    // size.
    CHost::SetMemoryPoolSize(1024 * 1024);
    EXPECT_NE(Log().find("[lua][2]: Lua memory pool exists already: size 1048576 applies to no pool"),
              std::string::npos);
    // Usage with one host alive, the baseline the second host must return to when destroyed.
    const std::size_t withOne = CHost::GetUsedMemory();
    {
        CLua second("", false);
        // A 100000-byte string in the second host must show in the shared total, so usage is
        // counted across all hosts in the pool.
        ASSERT_TRUE(second.Run(std::string("big = string.rep('x', 100000)")));
        EXPECT_GT(CHost::GetUsedMemory(), withOne + 100000);
        EXPECT_EQ(pool.GetSize(), size);
    }
    // Destroying the second host must give back everything it took.
    EXPECT_EQ(CHost::GetUsedMemory(), withOne);
    // Sets the size back to the default for anything later in the process.
    CHost::SetMemoryPoolSize(CHost::kDefaultMemoryPoolSize);
}

TEST(HostDeathTest, AnUnprotectedErrorEndsTheProcessThroughThePanicHandler)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style runs the body in a re-executed child process, so the host and the
    // unprotected lua_error exist only there. The panic handler must print the message in this
    // form and exit with EXIT_FAILURE.
    EXPECT_EXIT(
        {
            CHost host;
            lua_pushstring(host.GetLuaState(), "raised outside any protected call");
            lua_error(host.GetLuaState());
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "PANIC: unprotected error in call to Lua API \\(raised outside any protected call\\)");
}
