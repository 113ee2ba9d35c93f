#include "tests/lua/BindingFixture.h"

namespace bindtest {
namespace {

using namespace mluabind;

class OwnershipTest : public BindingTest {};

// Each case runs, the collector runs, and then the live objects are counted; every object is
// deleted exactly once by the end of the test (checked on tear-down).
TEST_F(OwnershipTest, ObjectsLiveAsLongAsTheirOwnerSays)
{
    struct Case {
        const char* code;
        const char* result;
        int squaresAfterCollect;
    };
    const Case cases[] = {
        // Made by a constructor: Lua owns it.
        {"local s = zq.test.Square(1, 2) return s.Side()", "2", 0},
        // A pointer result does not own: the object stays with its first userdata.
        {"keep = zq.test.Square(1, 2) local p = keep.Self() p = nil return 'ok'", "ok", 1},
        {"keep = nil return 'dropped'", "dropped", 0},
        // A copy returned by value is owned by its own userdata.
        {"local c = zq.test.Square(1, 2).Copy() return c.Side()", "2", 0},
        // The box takes the argument over and deletes it itself.
        {"box = zq.test.Box() box.Add(zq.test.Square(1, 2)) box.Add(zq.test.Shape(3)) return box.Count()", "2", 1},
        // Released to Lua: owned by the result's userdata.
        {"local s = box.Release() return s.GetId()", "3", 1},
        {"box = nil return 'ok'", "ok", 0},
        // A method closure kept in a variable keeps its object alive.
        {"side = zq.test.Square(1, 7).Side return 'kept'", "kept", 1},
        {"return side()", "7", 1},
        {"side = nil return 'ok'", "ok", 0},
        // Also a closure of a method found in the base class.
        {"getid = zq.test.Square(4, 7).GetId return 'kept'", "kept", 1},
        {"return getid()", "4", 1},
        {"getid = nil return 'ok'", "ok", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        Collect();
        EXPECT_EQ(Census::Alive("Square"), c.squaresAfterCollect);
    }
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(OwnershipTest, AdoptingTheObjectThroughABaseMethodChangesTheRealOwner)
{
    // Detach is Shape's; called on a Square it runs through a view of the base, and the engine now
    // owns the square (the tear-down deletes it): the collector must not.
    EXPECT_EQ(Eval("local s = zq.test.Square(1, 2) s.Detach() return 'ok'"), "ok");
    Collect();
    EXPECT_EQ(Census::Alive("Square"), 1);
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(OwnershipTest, AnExplicitGcCallDeletesOnce)
{
    EXPECT_EQ(Eval("s = zq.test.Square(1, 2) getid = s.GetId getmetatable(s).__gc(s) getmetatable(s).__gc(s) "
                   "return s.Side()"),
              "none");
    EXPECT_EQ(TakeReports(), "GenericClass::LuaMethodCallProxieFunction: panic - the object of zq.test.Square is gone!\n");
    // Nothing reaches the deleted object: not a method of the base taken before, nor a member.
    EXPECT_EQ(Eval("return getid()"), "none");
    EXPECT_EQ(Eval("return s.side"), "nil");
    EXPECT_EQ(Run("s.side = 3"), "");
    EXPECT_EQ(TakeReports(), "GenericClass::LuaMethodCallProxieFunction: panic - the object of zq.test.Square is gone!\n"
                             "MetaOperatorIndex: panic - the object of zq.test.Square is gone!\n"
                             "MetaOperatorNewIndex: panic - the object of zq.test.Square is gone!\n");
    EXPECT_EQ(Census::Alive("Square"), 0);
    EXPECT_EQ(Run("s, getid = nil, nil"), "");
    Collect();
}

// A script lets go of an object (an explicit __gc) from a handler a method of the object runs: the
// method reads its object whole to the end, the script finds it gone at once, and it goes when the
// call, or the outermost of the calls running on it, ends.
TEST_F(OwnershipTest, AnExplicitGcInsideACallOnTheObjectWaitsForTheCall)
{
    BindWidgets(*m_Host);
    struct Case {
        const char* make;
        const char* census;
    };
    const Case cases[] = {
        // Owned by Lua: deleted by __gc.
        {"s = zq.test.Shape(5)", "Shape"},
        // Owned, the method reached through a view of its base class.
        {"s = zq.test.Square(5, 1)", "Square"},
        // Reference counted: __gc lets go of the script's reference.
        {"s = ui.Widget(5)", "Widget"},
    };
    const char* calls[] = {
        "function handler() getmetatable(s).__gc(s) collectgarbage() end return s.RunThenId('handler')",
        // A call on the object inside one on it: the object lives to the end of the outer one.
        "function inner() getmetatable(s).__gc(s) collectgarbage() end "
        "function handler() return s.RunThenId('inner') end return s.RunThenId('handler')",
    };
    for (const Case& c : cases) {
        for (const char* call : calls) {
            SCOPED_TRACE(std::string(c.make) + " " + call);
            EXPECT_EQ(Run(c.make), "");
            EXPECT_EQ(Eval(call), "5");
            EXPECT_EQ(Census::Alive(c.census), 0);
            EXPECT_EQ(Eval("return s.GetId()"), "none");
            EXPECT_EQ(TakeReports(), std::string("GenericClass::LuaMethodCallProxieFunction: panic - the object of ") +
                                         (c.census[0] == 'W' ? "ui." : "zq.test.") + c.census + " is gone!\n");
            EXPECT_EQ(Run("s = nil"), "");
            Collect();
        }
    }
}

TEST_F(OwnershipTest, ObjectsAliveWhenTheHostCloses)
{
    EXPECT_EQ(Eval("a = zq.test.Square(1, 2) b = zq.test.Name('x') c = a.Copy() return 'ok'"), "ok");
    EXPECT_EQ(Census::Alive("Square"), 2);
    CloseHost();
    EXPECT_EQ(Census::Alive("Square"), 0);
    EXPECT_EQ(Census::Alive("Name"), 0);
}

TEST_F(OwnershipTest, ClassesSharingALuaNameDeleteEachAsItsOwnType)
{
    for (int round = 0; round < 2; ++round) {
        CHost::BeginBinding(m_Host.get());
        NamespaceDeclaration* root = MakeNamespaceDeclaration("dup");
        if (round == 0)
            root->AddClass(MakeCCl<DupA>("Same").Constructor<>());
        else
            root->AddClass(MakeCCl<DupB>("Same").Constructor<>());
        m_Host->ExportDeclarations(root);
        CHost::EndBinding();
        EXPECT_EQ(Run(round == 0 ? "a = dup.Same()" : "b = dup.Same()"), "");
    }
    EXPECT_EQ(Census::Alive("DupA"), 1);
    EXPECT_EQ(Census::Alive("DupB"), 1);
    EXPECT_EQ(Eval("return getmetatable(a) == getmetatable(b)"), "true");
    EXPECT_EQ(Run("a, b = nil, nil"), "");
    Collect();
    EXPECT_EQ(Census::Alive("DupA"), 0);
    EXPECT_EQ(Census::Alive("DupB"), 0);
    EXPECT_EQ(TakeReports(), "");
}

} // namespace
} // namespace bindtest
