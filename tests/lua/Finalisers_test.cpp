#include "tests/lua/BindingFixture.h"

#include "engine/misc/CallScope.h"
#include "engine/misc/TrackedObj.h"

#include <memory>
#include <string>
#include <vector>

namespace bindtest {
namespace {

using namespace mluabind;

// A post, which its yard deletes while scripts may hold it (a tracked object), with a text of its
// own; the yard also keeps a list of squares.
class Post : public zq::misc::CTrackedObj {
public:
    explicit Post(int number) : m_Label("post " + std::to_string(number)) { Census::Born("Post", this); }
    ~Post() { Census::Died("Post", this); }
    const char* Label() const { return m_Label.c_str(); }

    std::string m_Label;
};

class Yard {
public:
    Post* Make()
    {
        posts.push_back(std::make_unique<Post>(static_cast<int>(posts.size()) + 1));
        squares.emplace_back(7, 7);
        return posts.back().get();
    }
    const char* FirstLabel() const { return posts.empty() ? nullptr : posts.front()->Label(); }
    // Deletes the posts and frees the list's memory.
    void Clear()
    {
        posts.clear();
        SquareList().swap(squares);
    }
    zq::misc::CGenericIterator<SquareList> Squares() { return zq::misc::CGenericIterator<SquareList>(&squares); }

    std::vector<std::unique_ptr<Post>> posts;
    SquareList squares;
};

// A widget only the engine holds, which a script can have it let go of.
WidgetPtr& Kept()
{
    static WidgetPtr kept;
    return kept;
}
void DropKept()
{
    Kept().reset();
}

// at_next_allocation(action, call, ...): runs call(...), and action from a finaliser at the first
// allocation of Lua memory the call makes (each allocation then runs a whole collection, and each collection one
// finaliser). The collector is back at its defaults afterwards.
const char kFinaliserAtNextAllocation[] = R"(
    local function garbage()
        getmetatable(newproxy(true)).__gc = function()
            local action = armed
            armed = nil
            if not stopped then garbage() end
            if action then action() end
        end
    end
    garbage()
    function at_next_allocation(action, call, ...)
        collectgarbage('setpause', 0)
        collectgarbage('setstepmul', 0)
        collectgarbage('collect')
        armed = action
        local ok, result = pcall(call, ...)
        collectgarbage('setpause', 200)
        collectgarbage('setstepmul', 200)
        collectgarbage('collect')
        assert(armed == nil, 'the finaliser did not run')
        return ok, result
    end
)";

class FinalisersTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        BindWidgets(*m_Host);
        CHost::BeginBinding(m_Host.get());
        NamespaceDeclaration* ns = MakeNamespaceDeclaration("yard");
        ns->AddClass(MakeCCl<Post>("Post").Method("Label", &Post::Label))
            .AddClass(MakeCCl<Yard>("Yard")
                          .Constructor<>()
                          .Method("Make", &Yard::Make)
                          .Method("FirstLabel", &Yard::FirstLabel)
                          .Method("Clear", &Yard::Clear)
                          .Method("Squares", &Yard::Squares))
            .AddFunction(MakeFunctionClass("DropKept", &DropKept));
        m_Host->ExportDeclarations(ns);
        CHost::EndBinding();
        ASSERT_EQ(Run(kFinaliserAtNextAllocation), "");
    }
    void TearDown() override
    {
        EXPECT_EQ(Run("stopped = true"), "");
        Collect();
        Kept().reset();
        BindingTest::TearDown();
    }
};

// A finaliser that runs while a bound call pushes its result (the allocation of the result's
// userdata or string runs the collector) and deletes, or lets go of, what the result refers to: the
// result is what the call answered, or reads as gone; nothing reads freed memory.
TEST_F(FinalisersTest, AFinaliserRunWhileACallPushesItsResultTakesNothingFromUnderIt)
{
    struct Case {
        const char* call;  // run with the yard y, the finaliser emptying it
        const char* check; // on the result r
        const char* result;
        const char* report;
    };
    const Case cases[] = {
        // A tracked object its owner deletes.
        {"y.Make", "return r.Label()", "none",
         "GenericClass::LuaMethodCallProxieFunction: panic - the object of yard.Post is gone!\n"},
        // A text inside an object its owner deletes.
        {"y.FirstLabel", "return r", "post 1", ""},
        // An element of a list the finaliser empties, copied.
        {"y.Squares().Get", "return r.Side()", "7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run("y = yard.Yard() y.Make()"), "");
        ASSERT_EQ(Run(std::string("local call = ") + c.call +
                      " local ok ok, r = at_next_allocation(function() y.Clear() end, call) assert(ok, r)"),
                  "");
        EXPECT_EQ(Census::Alive("Post"), 0);
        EXPECT_EQ(Eval(c.check), c.result);
        EXPECT_EQ(TakeReports(), c.report);
        ASSERT_EQ(Run("y, r = nil, nil"), "");
        Collect();
    }
}

// The engine calling a script function with objects: a finaliser that runs as the function is
// looked up or an argument is pushed, and lets go of a later argument or has its owner delete it,
// finds every argument held already: the function gets it whole, or reads it as gone.
TEST_F(FinalisersTest, ArgumentsAreHeldBeforeAFinaliserCanRunAsTheyArePushed)
{
    ASSERT_EQ(Run("function SecondId(a, b) return b.GetId() end "
                  "function SecondLabel(a, b) return b.Label() == nil and -1 or 1 end "
                  "DropKept = yard.DropKept function ClearYard() y.Clear() end "
                  "y = yard.Yard() y.Make() y.Make()"),
              "");
    lua_State* L = m_Host->GetLuaState();
    // The finaliser runs the global function named at the next allocation; armed from here, since a
    // chunk run to arm it would collect as it returns.
    auto arm = [&](const char* action) {
        ASSERT_EQ(Run("collectgarbage('setpause', 0) collectgarbage('setstepmul', 0) collectgarbage('collect')"), "");
        lua_getglobal(L, action);
        lua_setglobal(L, "armed");
    };
    auto disarm = [&] {
        EXPECT_EQ(Run("assert(armed == nil) collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)"), "");
    };

    // A counted object whose last holder the finaliser lets go of, inside a running call as the engine
    // makes its calls.
    {
        const zq::misc::CCallScope call;
        const WidgetPtr first(new Widget(1));
        Kept() = new Widget(2);
        arm("DropKept");
        EXPECT_EQ(CallLuaFunction<int>(*m_Host, "SecondId", first.get(), Kept().get()), 2);
        disarm();
    }
    Collect();
    EXPECT_EQ(Census::Alive("Widget"), 0);
    EXPECT_EQ(TakeReports(), "");

    // Tracked objects their owner deletes.
    const Yard* yard = GlobalHeld<Yard>(*m_Host, "y");
    ASSERT_NE(yard, nullptr);
    arm("ClearYard");
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "SecondLabel", yard->posts[0].get(), yard->posts[1].get()), -1);
    disarm();
    EXPECT_EQ(Census::Alive("Post"), 0);
    EXPECT_EQ(TakeReports(), "GenericClass::LuaMethodCallProxieFunction: panic - the object of yard.Post is gone!\n");
    ASSERT_EQ(Run("y = nil"), "");
}

// A finaliser that raises (as Lua out of memory would) while a call makes the userdata of a new
// object: the call fails with the error, and the object is freed, whatever kind of object it is.
TEST_F(FinalisersTest, AnObjectMadeForLuaIsFreedWhenLuaRaisesBeforeItsUserdataIsMade)
{
    struct Case {
        const char* make; // what the call needs
        const char* call; // called with a finaliser that raises at its first allocation
        const char* census;
    };
    const Case cases[] = {
        // Constructors of counted and of owned classes.
        {"", "ui.Widget, 1", "Widget"},
        {"", "ui.Button, 1", "Button"},
        {"", "zq.test.Shape, 1", "Shape"},
        {"", "ui.WidgetPtrT, nil", "Widget"},
        // A new counted object given by pointer, a pointer given by value.
        {"", "ui.CreateWidget, 3", "Widget"},
        {"", "ui.MakeWidget, 4", "Widget"},
        // A copy given by value.
        {"held = zq.test.Square(5, 1)", "held.Copy", "Square"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(c.make), "");
        ASSERT_EQ(Run(std::string("local ok, error = at_next_allocation(function() error('finaliser raised') end, ") +
                      c.call + ") assert(not ok and error:find('finaliser raised'), error)"),
                  "");
        ASSERT_EQ(Run("held = nil"), "");
        Collect();
        EXPECT_EQ(Census::Alive(c.census), 0);
    }
    EXPECT_EQ(TakeReports(), "");
}

} // namespace
} // namespace bindtest
