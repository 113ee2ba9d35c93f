#include "tests/lua/BindingFixture.h"

#include "engine/lua/CurrentLuaStack.h"
#include "engine/misc/CallScope.h"

namespace bindtest {
namespace {

using namespace mluabind;

// Each step runs, the collector runs, and then the live widgets are counted.
struct Step {
    const char* code;
    const char* result;
    int widgetsAfterCollect;
};

class PtrTTest : public BindingTest {
protected:
    template <size_t N>
    void RunSteps(const Step (&steps)[N])
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.code);
            EXPECT_EQ(Eval(step.code), step.result);
            Collect();
            EXPECT_EQ(Census::Alive("Widget"), step.widgetsAfterCollect);
        }
        EXPECT_EQ(TakeReports(), "");
    }

    void SetUp() override
    {
        BindingTest::SetUp();
        BindWidgets(*m_Host);
    }
};

TEST_F(PtrTTest, EveryUserdataHoldsOneReferenceAndTheLastOneDeletes)
{
    const Step steps[] = {
        // Made by a script: its userdata holds the only reference (a call given the object holds none
        // of its own: what a running call is given lives until the call returns whoever lets go).
        {"w = ui.Widget(1) return ui.CountOf(w)", "1", 1},
        // The smart pointer adds its own and takes the ownership away from the raw userdata.
        {"p = ui.WidgetPtrT(w) return ui.RefsOf(p) .. __get_typeex(w) .. ' ' .. __get_typeex(p)",
         "2ui.Widget ui.WidgetPtrT owned", 1},
        // Collecting the raw userdata does not delete what the pointer holds.
        {"w = nil return 'dropped'", "dropped", 1},
        // (A method closure of the pointer holds a reference of its own while it lives.)
        {"return ui.RefsOf(p) .. p.GetId() .. p.id", "111", 1},
        {"p = nil return 'dropped'", "dropped", 0},
        // The other order: the pointer goes first, the raw userdata keeps the object.
        {"w = ui.Widget(2) p = ui.WidgetPtrT(w) p = nil return 'dropped'", "dropped", 1},
        {"return w.GetId() .. ui.CountOf(w)", "21", 1},
        {"w = nil return 'dropped'", "dropped", 0},
        // An object that nothing held before: the userdata of the pointer result holds it.
        {"w = ui.CreateWidget(3) return ui.CountOf(w)", "1", 1},
        {"w = nil return 'dropped'", "dropped", 0},
        // A pointer returned by value is an owned copy with its own reference.
        {"p = ui.MakeWidget(4) return ui.RefsOf(p) .. __get_typeex(p)", "1ui.WidgetPtrT owned", 1},
        {"w = p.get() return ui.RefsOf(p) .. __get_typeex(w)", "2ui.Widget", 1},
        {"p = nil return w.GetId()", "4", 1},
        {"w = nil return 'dropped'", "dropped", 0},
    };
    RunSteps(steps);
}

TEST_F(PtrTTest, TheEngineAndScriptsShareObjects)
{
    const Step steps[] = {
        // The member takes a reference through a temporary pointer built from the raw userdata.
        {"panel = ui.Panel() w = ui.Widget(5) panel.child = w return ui.CountOf(w)", "2", 1},
        {"w = nil return panel.child.GetId()", "5", 1},
        // A reference into the engine's pointer, which the script can empty.
        {"return __get_typeex(panel.child)", "ui.WidgetPtrT", 1},
        {"w = panel.child.get() panel.child = nil return ui.CountOf(w)", "1", 1},
        {"w = nil return 'dropped'", "dropped", 0},
        // A temporary pointer for a call adds one reference and releases it afterwards.
        {"w = ui.Widget(6) return ui.RefsOf(w) .. ui.CountOf(w)", "21", 1},
        {"w = nil return 'dropped'", "dropped", 0},
        {"panel.Add(ui.Widget(7)) panel.Add(ui.MakeWidget(8)) return 'added'", "added", 2},
        {"panel = nil return 'dropped'", "dropped", 0},
    };
    RunSteps(steps);
}

TEST_F(PtrTTest, SwapExchangesTheObjectsAndKeepsTheCounts)
{
    EXPECT_EQ(Eval("a, b = ui.MakeWidget(1), ui.MakeWidget(2) a.swap(b) return ui.RefsOf(a) .. ui.RefsOf(b) .. "
                   "a.GetId() .. b.GetId()"),
              "1121");
    // A method taken before a swap keeps the object it was taken from, also once no pointer holds
    // that object: widget 2 lives on in the closure, and widget 1 goes with the pointers.
    EXPECT_EQ(Eval("getid = a.GetId a.swap(b) a, b = nil, nil return 'dropped'"), "dropped");
    Collect();
    EXPECT_EQ(Census::Alive("Widget"), 1);
    EXPECT_EQ(Eval("return getid()"), "2");
    EXPECT_EQ(Run("getid = nil"), "");
    Collect();
    EXPECT_EQ(Census::Alive("Widget"), 0);
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(PtrTTest, ConversionsBetweenPointerAndObjectCost)
{
    EXPECT_EQ(Run("w = ui.Widget(1) p = ui.WidgetPtrT(w)"), "");
    lua_State* L = m_Host->GetLuaState();
    PushCurrentLua(m_Host.get());
    lua_getglobal(L, "w");
    lua_getglobal(L, "p");
    EXPECT_EQ(ParamTraits<Widget*>::Match(L, 2, 1), 2);
    EXPECT_EQ(ParamTraits<const Widget&>::Match(L, 2, 1), 2);
    EXPECT_EQ(ParamTraits<const WidgetPtr&>::Match(L, 2, 1), 1);
    EXPECT_EQ(ParamTraits<const WidgetPtr&>::Match(L, 1, 1), 3);
    EXPECT_EQ(ParamTraits<const WidgetPtr&>::Match(L, 1, 0), NoMatchCost);
    lua_settop(L, 0);
    PopCurrentLua();
    EXPECT_EQ(Run("w, p = nil, nil"), "");
}

TEST_F(PtrTTest, AnEmptyPointerReachesNoObject)
{
    struct Case {
        const char* code;
        const char* result;
        const char* report;
    };
    const Case cases[] = {
        {"return tostring(ui.WidgetPtrT(nil).get())", "nil", ""},
        {"return ui.CountOf(ui.WidgetPtrT(nil))", "-1", ""},
        {"return ui.RefsOf(nil)", "-1", ""},
        {"return ui.IdOf(ui.WidgetPtrT(nil))", "none", "PM::ExtractParam: panic - a null ui.Widget can't be passed by reference!\n"},
        {"return ui.WidgetPtrT(nil).GetId()", "none",
         "GenericClass::LuaMethodCallProxieFunction: panic - can't call GetId of a null ui.Widget!\n"},
        {"return ui.WidgetPtrT(nil).id", "nil", "MetaOperatorIndex: panic - member 'id' of a null object.\n"},
        {"ui.WidgetPtrT(nil).id = 1 return 'ok'", "ok", "MetaOperatorNewIndex: panic - member 'id' of a null object.\n"},
        // A derived object converts to the pointer's class.
        {"local p = ui.WidgetPtrT(ui.Button(3)) return p.GetId() .. __cast(p, ui.Button).Press()", "31", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
}

// A counted object built for a call from another value (here a number, through Widget(int)) holds a
// reference of its own until the call ends: what took one meanwhile keeps the object, and it goes
// with the last holder, never under it.
TEST_F(PtrTTest, ACountedTemporaryLivesOnInWhatTookIt)
{
    const Step steps[] = {
        {"p = ui.WidgetPtrT(9) return ui.RefsOf(p) .. p.GetId()", "19", 1},
        {"p = nil return ui.IdOf(11)", "11", 0},
    };
    RunSteps(steps);
}

TEST_F(PtrTTest, AnOwnedUserdataNeverDeletesACountedObject)
{
    // Only a holder without a counted reference can be marked owned this way (an ownership policy
    // on a view); its collection must leave the object to its reference count.
    WidgetPtr widget(new Widget(3));
    lua_State* L = m_Host->GetLuaState();
    PushCurrentLua(m_Host.get());
    GenericClass* cls = m_Host->FindClassByTypeName(typeid(Widget).name());
    UserdataHolder* holder = cls->NewUserdata(L);
    holder->object = widget.get();
    lua_pop(L, 1);
    PopCurrentLua();
    Collect();
    EXPECT_EQ(Census::Alive("Widget"), 1);
    EXPECT_EQ(widget->GetRefCount(), 1u);
}

// A program that reads a host's global from outside gets the object only when it is of the class it
// asks for (or derived from it): the script chose what the global holds, and a tool that read anything
// else as that class would read memory that is not there.
TEST_F(PtrTTest, AGlobalIsReadFromOutsideOnlyAsTheClassItsObjectIs)
{
    struct Case {
        const char* set;
        int asWidget; // the id read through GlobalHeld<Widget>; 0 for none
        int asButton;
    };
    const Case cases[] = {
        {"h = ui.Widget(1)", 1, 0},
        {"h = ui.Button(2)", 2, 2},
        {"h = ui.Panel()", 0, 0},
        // A pointer is read as the object it points at.
        {"h = ui.WidgetPtrT(ui.Widget(3))", 3, 0},
        {"h = ui.WidgetPtrT(ui.Button(6))", 6, 6},
        {"h = ui.WidgetPtrT(nil)", 0, 0},
        {"h = 4", 0, 0},
        {"h = {}", 0, 0},
        {"h = io.stdout", 0, 0},
        {"h = newproxy(true)", 0, 0},
        {"h = nil", 0, 0},
        {"h = ui.Widget(5) getmetatable(h).__gc(h)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(Run(c.set), "");
        const Widget* widget = GlobalHeld<Widget>(*m_Host, "h");
        const Button* button = GlobalHeld<Button>(*m_Host, "h");
        EXPECT_EQ(widget ? widget->GetId() : 0, c.asWidget);
        EXPECT_EQ(button ? button->GetId() : 0, c.asButton);
        // Not a path of tables: nothing, whatever h holds.
        EXPECT_EQ(GlobalHeld<Widget>(*m_Host, "h.x"), nullptr);
    }
    EXPECT_EQ(TakeReports(), "");
}

// A script that lets go of the last holder of a counted object while a call runs: through a plain
// handle or through a pointer (as the sample's scripts hold windows), the object reads as gone at
// once and lives, whole, until the call ends.
TEST_F(PtrTTest, AnObjectLetGoOfThroughAPointerReadsAsGoneAtOnceLikeOneLetGoOfThroughAHandle)
{
    const char* const makes[] = {"h = ui.Widget(1)", "h = ui.WidgetPtrT(ui.Widget(1))", "h = ui.MakeWidget(1)"};
    for (const char* make : makes) {
        SCOPED_TRACE(make);
        ASSERT_EQ(Run(make), "");
        const bool pointer = Eval("return __get_typeex(h)").rfind("ui.WidgetPtrT", 0) == 0;
        WidgetPtr* held = pointer ? GlobalHeld<WidgetPtr>(*m_Host, "h") : nullptr;
        Widget* widget = held ? held->get() : GlobalHeld<Widget>(*m_Host, "h");
        ASSERT_NE(widget, nullptr);
        {
            const zq::misc::CCallScope call;
            ASSERT_EQ(Run("h = nil"), "");
            Collect();
            EXPECT_TRUE(widget->IsRetired());
            EXPECT_EQ(widget->GetRefCount(), 0u);
            EXPECT_EQ(Census::Alive("Widget"), 1);
        }
        EXPECT_EQ(Census::Alive("Widget"), 0);
    }
    EXPECT_EQ(TakeReports(), "");
}

// Code suspended below a modal window's loop may hold a pointer made before the loop; a frame of the
// loop that swaps a new object into it and lets both go does not delete the new object at its end.
TEST_F(PtrTTest, AnObjectSwappedIntoAPointerOlderThanANestedLoopWaitsForTheLoopsCall)
{
    ASSERT_EQ(Run("old = ui.MakeWidget(1)"), "");
    {
        const zq::misc::CCallScope call;
        { const zq::misc::CFrameScope first; }
        {
            const zq::misc::CFrameScope frame;
            ASSERT_EQ(Run("young = ui.MakeWidget(2) old.swap(young) old, young = nil, nil"), "");
            Collect();
        }
        EXPECT_EQ(Census::Alive("Widget"), 2);
    }
    EXPECT_EQ(Census::Alive("Widget"), 0);
    EXPECT_EQ(TakeReports(), "");
}

// A frame with parts a script can take: a member and a reference of a base that is not counted, a
// reference of its own and an iterator over its squares; an easel is an engine object holding a
// pointer to one.
struct Outline {
    zq::misc::Vector<float> size;
    const zq::misc::Vector<float>& GetSize() const { return size; }
};

class Frame : public zq::misc::CRefCountedObj, public Outline {
public:
    explicit Frame(int id) : m_Name(id)
    {
        size = {static_cast<float>(id), 0};
        squares.emplace_back(id, id);
        Census::Born("Frame", this);
    }
    ~Frame() override { Census::Died("Frame", this); }
    const Name& GetName() const { return m_Name; }
    zq::misc::CGenericIterator<SquareList> Squares() { return zq::misc::CGenericIterator<SquareList>(&squares); }

    Name m_Name;
    SquareList squares;
};

struct Easel {
    boost::intrusive_ptr<Frame> frame;
};

class PtrTPartsTest : public PtrTTest {
protected:
    void SetUp() override
    {
        PtrTTest::SetUp();
        CHost::BeginBinding(m_Host.get());
        NamespaceDeclaration* ns = MakeNamespaceDeclaration("art");
        ns->AddClass(MakeCCl<Outline>("Outline").Member("size", &Outline::size).Method("GetSize", &Outline::GetSize))
            .AddClass(MakeCCl<Frame>("Frame")
                          .Base<Outline>()
                          .Constructor<int>()
                          .Method("GetName", &Frame::GetName)
                          .Method("Squares", &Frame::Squares)
                          .Property("Name", &Frame::GetName))
            .AddClass(RegisterPtrTClass<Frame>("FramePtrT"))
            .AddClass(MakeCCl<Easel>("Easel").Constructor<>().Member("frame", &Easel::frame));
        m_Host->ExportDeclarations(ns);
        CHost::EndBinding();
    }
};

// A part taken through a pointer depends on the object the pointer held when the part was taken,
// as one taken from what the pointer's get gives: it keeps that object alive and reads it, whatever
// becomes of the pointer afterwards, and the object goes with the last of them.
TEST_F(PtrTPartsTest, APartTakenThroughAPointerKeepsTheObjectItWasTakenFrom)
{
    struct Part {
        const char* take; // from p, frame 1
        const char* read; // frame 1's id through the part
    };
    const Part parts[] = {
        {"part = p.size", "part.X()"},
        {"part = p.GetSize()", "part.X()"},
        {"part = p.GetName()", "part.Text()"},
        {"part = p.Name", "part.Text()"},
        {"part = p.Squares()", "part.Get().Side()"},
        {"part = p.GetName", "part().Text()"},
        {"part = p.GetSize", "part().X()"},
        {"part = __cast(p, art.Outline)", "part.GetSize().X()"},
        {"part = __cast(p, art.Frame)", "part.GetName().Text()"},
    };
    struct Pointer {
        const char* make;
        // What the pointer holds afterwards, as frames alive besides frame 1.
        const char* change;
        int othersAlive;
    };
    const Pointer pointers[] = {
        {"p = art.FramePtrT(art.Frame(1))", "q = art.FramePtrT(art.Frame(2)) p.swap(q) q = nil", 1},
        {"p = art.FramePtrT(art.Frame(1))", "q = art.FramePtrT(nil) p.swap(q) q = nil", 0},
        {"p = art.FramePtrT(art.Frame(1))", "getmetatable(p).__gc(p)", 0},
        {"p = art.FramePtrT(art.Frame(1))", "p = nil", 0},
        // A pointer the engine holds, reached through a reference to it.
        {"easel = art.Easel() easel.frame = art.Frame(1) p = easel.frame", "easel.frame = art.Frame(2)", 1},
        {"easel = art.Easel() easel.frame = art.Frame(1) p = easel.frame", "easel.frame = nil", 0},
    };
    for (const Pointer& pointer : pointers) {
        for (const Part& part : parts) {
            SCOPED_TRACE(std::string(pointer.make) + "; " + part.take + "; " + pointer.change);
            ASSERT_EQ(Run(pointer.make), "");
            ASSERT_EQ(Run(part.take), "");
            ASSERT_EQ(Run(pointer.change), "");
            Collect();
            EXPECT_EQ(Census::Alive("Frame"), 1 + pointer.othersAlive);
            EXPECT_EQ(Eval(std::string("return ") + part.read), "1");
            EXPECT_EQ(TakeReports(), "");
            ASSERT_EQ(Run("part = nil"), "");
            Collect();
            EXPECT_EQ(Census::Alive("Frame"), pointer.othersAlive);
            ASSERT_EQ(Run("p, easel = nil, nil"), "");
            Collect();
            EXPECT_EQ(Census::Alive("Frame"), 0);
        }
    }
}

TEST_F(PtrTTest, ObjectsStillHeldWhenTheHostClosesAreReleased)
{
    EXPECT_EQ(Run("p = ui.MakeWidget(1) w = ui.Widget(2) q = ui.WidgetPtrT(w) b = __cast(q, ui.Widget)"), "");
    EXPECT_EQ(Census::Alive("Widget"), 2);
    CloseHost();
    EXPECT_EQ(Census::Alive("Widget"), 0);
}

} // namespace
} // namespace bindtest
