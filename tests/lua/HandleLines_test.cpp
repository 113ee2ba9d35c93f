#include "tests/lua/BindingFixture.h"

#include "engine/misc/TrackedObj.h"

#include <cstdint>
#include <string>

namespace bindtest {
namespace {

using namespace mluabind;

class Knot;

// A line of parts, each made and deleted by the one before it: a handle to a part comes from the
// handle to the part before it (a result that refers into its object). A part also holds a knot,
// which the engine may delete while scripts hold it (a tracked object), with the line after it.
class Part {
public:
    Part() { Census::Born("Part", this); }
    ~Part();

    Part* Next()
    {
        if (!m_Next)
            m_Next.reset(new Part);
        return m_Next.get();
    }
    Knot* GetKnot();
    // The engine deletes the knot and all after it.
    void Untie();
    int Get() const { return 7; }

    std::unique_ptr<Part> m_Next;
    std::unique_ptr<Knot> m_Knot;
};

class Knot : public zq::misc::CTrackedObj {
public:
    Knot() { Census::Born("Knot", this); }
    ~Knot() { Census::Died("Knot", this); }
    Part* Next()
    {
        if (!m_Next)
            m_Next.reset(new Part);
        return m_Next.get();
    }
    int Get() const { return 8; }

    std::unique_ptr<Part> m_Next;
};

Part::~Part()
{
    // A long line goes without recursing.
    std::unique_ptr<Part> next = std::move(m_Next);
    while (next)
        next = std::move(next->m_Next);
    Census::Died("Part", this);
}

Knot* Part::GetKnot()
{
    if (!m_Knot)
        m_Knot.reset(new Knot);
    return m_Knot.get();
}

void Part::Untie()
{
    m_Knot.reset();
}

class HandleLinesTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        CHost::BeginBinding(m_Host.get());
        NamespaceDeclaration* root = MakeNamespaceDeclaration("lines");
        root->AddClass(MakeCCl<Part>("Part")
                           .Constructor<>()
                           .Method("Next", &Part::Next)
                           .Method("GetKnot", &Part::GetKnot)
                           .Method("Untie", &Part::Untie)
                           .Method("Get", &Part::Get))
            .AddClass(MakeCCl<Knot>("Knot").Method("Next", &Knot::Next).Method("Get", &Knot::Get));
        m_Host->ExportDeclarations(root);
        CHost::EndBinding();
    }
};

// A line h[0] .. h[depth]: h[0] a part Lua owns, h[1] its knot, each later one the next part of the
// one before, every handle made from the handle before it.
const char kLine[] = R"(
    function line(depth)
        local h = {[0] = lines.Part()}
        for i = 1, depth do h[i] = i == 1 and h[0].GetKnot() or h[i - 1].Next() end
        return h
    end
    function alive(h, depth)
        local text = ''
        for i = 0, depth do text = text .. (h[i].Get() and 'a' or 'g') end
        return text
    end
)";

// Whatever goes in a line, at any depth, every handle made from it, directly or not, reads as gone,
// and those it was made from do not.
TEST_F(HandleLinesTest, HandlesMadeFromAGoneHandleReadAsGoneAtAnyDepth)
{
    struct Case {
        const char* name;
        // Runs on h, the line, and m, a handle in its middle.
        const char* lose;
        // The first handle that reads as gone: 0 the root, 1 the knot, 2 the middle one.
        int firstGone;
    };
    const Case cases[] = {
        {"the root let go of", "getmetatable(h[0]).__gc(h[0])", 0},
        {"the knot deleted by the engine", "h[0].Untie()", 1},
        {"a handle in the middle let go of", "getmetatable(h[m]).__gc(h[m])", 2},
    };
    ASSERT_EQ(Run(kLine), "");
    for (const int depth : {1, 2, 3, 40}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth));
            const int middle = depth < 2 ? 1 : (depth + 2) / 2;
            const int firstGone = c.firstGone == 2 ? middle : c.firstGone;
            std::string expected;
            for (int i = 0; i <= depth; ++i)
                expected += i < firstGone ? 'a' : 'g';
            const std::string depthText = std::to_string(depth);
            ASSERT_EQ(Run("h = line(" + depthText + ") m = " + std::to_string(middle)), "");
            EXPECT_EQ(Eval("return alive(h, " + depthText + ")"), std::string(depth + 1, 'a'));
            EXPECT_EQ(Run(c.lose), "");
            TakeReports();
            EXPECT_EQ(Eval("return alive(h, " + depthText + ")"), expected);
            // Nothing made from a gone handle later reaches anything either.
            EXPECT_EQ(Eval("return h[" + depthText + "].Next() ~= nil"), "false");
            TakeReports();
            ASSERT_EQ(Run("h = nil"), "");
            Collect();
        }
    }
}

// A call through a handle at the end of a long line reads no more holders than one through a
// handle made from the line's start, and making the line costs the same per handle however long it
// grew: nothing walks the line.
TEST_F(HandleLinesTest, ACallCostsTheSameHoweverLongTheLineItsHandleCameFrom)
{
    ASSERT_EQ(Run("first = lines.Part() near = first.Next() deep = near"), "");
    auto readsOf = [this](const std::string& code) {
        const uint64_t before = HoldersRead();
        EXPECT_EQ(Run(code), "");
        return HoldersRead() - before;
    };
    const uint64_t firstSteps = readsOf("for i = 1, 100 do deep = deep.Next() end");
    const uint64_t laterSteps = readsOf("for i = 1, 9900 do deep = deep.Next() end");
    EXPECT_EQ(laterSteps, firstSteps * 99);
    EXPECT_EQ(readsOf("for i = 1, 100 do deep.Get() end"), readsOf("for i = 1, 100 do near.Get() end"));
    // ... and as an argument.
    EXPECT_EQ(readsOf("for i = 1, 100 do __cast(deep, lines.Part) end"),
              readsOf("for i = 1, 100 do __cast(near, lines.Part) end"));
    // The line still goes with its start.
    EXPECT_EQ(Run("getmetatable(first).__gc(first)"), "");
    EXPECT_EQ(Eval("return deep.Get()"), "none");
    EXPECT_EQ(TakeReports(), "GenericClass::LuaMethodCallProxieFunction: panic - the object of lines.Part is gone!\n");
    EXPECT_EQ(Run("first, near, deep = nil, nil, nil"), "");
}

} // namespace
} // namespace bindtest
