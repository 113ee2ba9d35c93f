#include "tests/luaapi/ScriptHostFixture.h"

#include "engine/gui/TreeWidget.h"
#include "engine/luaapi/LuaTreeEventHandler.h"
#include "engine/misc/CallScope.h"

#include <memory>
#include <string>

namespace luaapitest {
namespace {

using zq::gui::CTreeWidget;
using zq::lua::CLua;
using zq::lua::LuaTreeEventHandler;
using CNode = CTreeWidget::CNode;

// A tree that counts its live instances, so a test sees when its last holder lets go.
class CountedTree : public CTreeWidget {
public:
    CountedTree() { ++s_Live; }
    ~CountedTree() override { --s_Live; }
    inline static int s_Live = 0;
};

// The lines of the log at level 3 on channel "lua" that hold part (a report also shows as a message
// box, whose text is logged too).
std::size_t Reports(const std::string& log, const std::string& part)
{
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find("[lua][3]") != std::string::npos && line.find(part) != std::string::npos)
            ++count;
        start = end + 1;
    }
    return count;
}

// A tree with a group "house" holding "hall" and "lamp", its handler calling "Answer" in the host
// "side", a second host with the whole API.
class TreeEventHandlerTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        m_Tree.reset(new CountedTree());
        const zq::graphics::CImage icon;
        m_House = m_Tree->AddNode(icon, L"house", 0, 1);
        m_House->RaiseFlag(CNode::FlagGroup);
        m_Hall = m_Tree->AddNode(icon, L"hall", m_House, 0, 2);
        m_Lamp = m_Tree->AddNode(icon, L"lamp", m_House, 0, 3);
        m_Tree->SetEventHandler(LuaTreeEventHandler("side", "Answer"));
    }
    void TearDown() override
    {
        m_Tree.reset();
        m_Side.reset();
        ScriptHostTest::TearDown();
        EXPECT_EQ(CountedTree::s_Live, 0) << "every tree is deleted once its holders let go";
    }

    // A new host "side" (in place of any before) whose Answer counts its calls in Calls and answers `answer` (a Lua expression).
    void MakeSide(const std::string& answer)
    {
        // The old host goes first: a second host of a name in use stays unregistered.
        m_Side.reset();
        m_Side = std::make_unique<CLua>("side", false);
        zq::lua::BindZQ(*m_Side);
        ASSERT_TRUE(m_Side->Run("Calls = 0\nfunction Answer(tree, event, node, other)\n"
                                "  Calls = Calls + 1\n  Seen = { tree = tree, node = node, other = other }\n"
                                "  return " + answer + "\nend"));
    }
    double Global(CLua& host, const char* name)
    {
        lua_State* L = host.GetLuaState();
        lua_getglobal(L, name);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    bool MoveLampFirst() { return m_Tree->MoveNode(*m_Lamp, m_House, nullptr); }
    std::string FirstChild() const
    {
        const std::wstring& text = m_House->GetFirstChild()->GetText();
        return std::string(text.begin(), text.end());
    }

    CTreeWidget::Ptr m_Tree;
    CNode* m_House = nullptr;
    CNode* m_Hall = nullptr;
    CNode* m_Lamp = nullptr;
    std::unique_ptr<CLua> m_Side;
};

// The handler keeps the host's name: a host closed while the tree lives is never reached, and a new
// host under that name takes the calls.
TEST_F(TreeEventHandlerTest, FindsItsHostByNameAtEachEvent)
{
    EXPECT_FALSE(MoveLampFirst()) << "no host yet";
    EXPECT_EQ(Reports(TakeLog(), "no Lua host 'side'"), 1u);

    MakeSide("true");
    EXPECT_TRUE(MoveLampFirst());
    EXPECT_EQ(FirstChild(), "lamp");
    // The check and the move report.
    EXPECT_EQ(Global(*m_Side, "Calls"), 2);

    m_Side.reset();
    EXPECT_FALSE(m_Tree->MoveNode(*m_Hall, m_House, nullptr));
    EXPECT_EQ(FirstChild(), "lamp");
    EXPECT_EQ(Reports(TakeLog(), "no Lua host 'side'"), 1u);

    MakeSide("false");
    EXPECT_FALSE(m_Tree->MoveNode(*m_Hall, m_House, nullptr));
    EXPECT_EQ(Global(*m_Side, "Calls"), 1);
    EXPECT_EQ(FirstChild(), "lamp");
}

// What the handler was given stays alive while Lua holds it: the tree and a node the tree let go
// of, each deleted once when the last holder goes.
TEST_F(TreeEventHandlerTest, ObjectsHandedToTheHandlerLiveWhileLuaHoldsThem)
{
    MakeSide("true");
    ASSERT_TRUE(m_Tree->MoveNode(*m_Lamp, m_House, nullptr));
    CNode::Ptr lamp(m_Lamp);
    m_Tree->RemoveNode(*m_Lamp);
    m_Tree.reset();
    EXPECT_EQ(CountedTree::s_Live, 1) << "the handler's argument keeps the tree";
    EXPECT_GT(lamp->GetRefCount(), 1u) << "Lua holds the lamp beside the test";
    ASSERT_TRUE(m_Side->Run("assert(Seen.tree.GetFirstNode().GetText().c_str() == 'house')\n"
                            "assert(Seen.node.GetText().c_str() == 'lamp' and Seen.node.GetParent() == nil)\n"
                            "Seen = nil collectgarbage('collect') collectgarbage('collect')"));
    EXPECT_EQ(CountedTree::s_Live, 0);
    EXPECT_EQ(lamp->GetRefCount(), 1u) << "only the test holds the lamp";
}

// A failing handler is reported once per event and refuses; the tree goes on, and a handler that
// answers again is heard.
TEST_F(TreeEventHandlerTest, AFailingHandlerIsReportedOnceAndTheTreeStaysUsable)
{
    MakeSide("true");
    ASSERT_TRUE(m_Side->Run("Broken = true\nlocal answer = Answer\n"
                            "function Answer(...) if Broken then error('handler broke') end return answer(...) end"));
    TakeLog();
    EXPECT_FALSE(MoveLampFirst());
    const std::string log = TakeLog();
    EXPECT_EQ(Reports(log, "handler broke"), 1u) << log;
    EXPECT_EQ(FirstChild(), "hall");
    EXPECT_EQ(lua_gettop(m_Side->GetLuaState()), 0) << "the error is dropped";

    ASSERT_TRUE(m_Side->Run("Broken = false"));
    EXPECT_TRUE(MoveLampFirst());
    EXPECT_EQ(FirstChild(), "lamp");
}

// The results: booleans as they are, numbers true unless 0; anything else reported and false.
TEST_F(TreeEventHandlerTest, ResultsConvertOrAreReported)
{
    struct Case {
        const char* answer;
        bool expected;
        bool reported;
    } const kCases[] = {
        {"true", true, false},  {"false", false, false},   {"1", true, false},  {"0", false, false},
        {"-0.25", true, false}, {"nil", false, true},      {"'1'", false, true}, {"{}", false, true},
        {"Answer", false, true},
    };
    for (const Case& c : kCases) {
        MakeSide(c.answer);
        TakeLog();
        // A refused check moves nothing; an allowed one moves the node to the other end.
        CNode* first = m_House->GetFirstChild();
        CNode* second = first->GetNextSibling();
        EXPECT_EQ(m_Tree->MoveNode(*second, m_House, nullptr), c.expected) << c.answer;
        EXPECT_EQ(m_House->GetFirstChild() == second, c.expected) << c.answer;
        const std::string log = TakeLog();
        EXPECT_EQ(Reports(log, "return value can't be converted to desired type"), c.reported ? 1u : 0u)
            << c.answer << "\n" << log;
        EXPECT_EQ(lua_gettop(m_Side->GetLuaState()), 0) << c.answer;
    }
}

// The function may replace the tree's handler, or empty the tree, while it runs.
TEST_F(TreeEventHandlerTest, AHandlerMayReplaceItselfOrClearTheTree)
{
    MakeSide("true");
    m_Tree->SetEventHandler(LuaTreeEventHandler("side", "Replace"));
    ASSERT_TRUE(m_Side->Run("function Replace(tree, event, node)\n"
                            "  tree.SetEventHandler(zq.lua.CLua.GetLua('side'), 'Answer')\n"
                            "  collectgarbage('collect')\n  return true\nend\n"
                            "function Clear(tree) tree.Clear() return true end"));
    EXPECT_TRUE(MoveLampFirst());
    EXPECT_EQ(Global(*m_Side, "Calls"), 1) << "the new handler heard the move";

    m_Tree->SetEventHandler(LuaTreeEventHandler("side", "Clear"));
    EXPECT_FALSE(m_Tree->MoveNode(*m_Hall, m_House, nullptr)) << "the node left the tree during the check";
    EXPECT_EQ(m_Tree->GetFirstNode(), nullptr);
}

// A finaliser that runs while the handler is looked up or its arguments pushed, and lets go of one of
// them, finds it held already: the handler is given it whole.
TEST_F(TreeEventHandlerTest, TheHandlerIsGivenItsArgumentsWholeWhateverAFinaliserDoesMeanwhile)
{
    MakeSide("true");
    // The tree as the first event gave it, and a finaliser that removes the house from it at the first
    // allocation once armed, and lets go of its handles of the house (the handler was told of the
    // removal), leaving the house no holder.
    ASSERT_TRUE(MoveLampFirst());
    ASSERT_TRUE(m_Side->Run("Tree = Seen.tree Seen = nil\n"
                            "local function free(value) getmetatable(value).__gc(value) end\n"
                            "function RemoveHouse()\n"
                            "  local house = Tree.GetFirstNode()\n"
                            "  Tree.RemoveNode(house)\n"
                            "  free(house)\n"
                            "  free(Seen.node)\n"
                            "  Seen = nil\n"
                            "end\n"
                            "local function garbage()\n"
                            "  getmetatable(newproxy(true)).__gc = function()\n"
                            "    local action = armed armed = nil\n"
                            "    if not stopped then garbage() end\n"
                            "    if action then action() end\n"
                            "  end\n"
                            "end\n"
                            "garbage() collectgarbage('setpause', 0) collectgarbage('setstepmul', 0)"));
    lua_State* L = m_Side->GetLuaState();
    ASSERT_TRUE(m_Side->Run("collectgarbage('collect')"));
    // Armed from here: a chunk run to arm it would collect as it returns.
    lua_getglobal(L, "RemoveHouse");
    lua_setglobal(L, "armed");
    {
        // The engine asks inside a running call.
        const zq::misc::CCallScope call;
        // The hall is asked about going under the house, which leaves the tree meanwhile.
        EXPECT_FALSE(m_Tree->MoveNode(*m_Hall, m_House, nullptr)) << "the house left the tree";
    }
    ASSERT_TRUE(m_Side->Run("stopped = true collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)\n"
                            "assert(armed == nil, 'the finaliser ran')\n"
                            "assert(Seen.node.GetText().c_str() == 'hall')\n"
                            "assert(Seen.other.GetText().c_str() == 'house')\n"
                            "Seen, Tree = nil, nil"));
}

} // namespace
} // namespace luaapitest
