/*
 * Builds the Lua bindings and the fixture that binding tests run on. BindFixture exports
 * std.string and a zq.test namespace of shapes, boxes, vectors, names and overloaded free
 * functions; BindWidgets separately exports ui with widgets, panels and iterators. Object
 * lifetimes are tracked by Census in function-local statics: Born and Died keep one set of live
 * addresses per class and count faults. SetUp resets the census and binds a new RecordingHost;
 * TearDown closes the host, deletes the shapes Detach handed over, and fails on faults, survivors
 * or an unbalanced current-Lua stack.
 */
#include "tests/lua/BindingFixture.h"

#include "engine/lua/CurrentLuaStack.h"
#include "engine/misc/EnumRange.h"

#include <cstdarg>
#include <cwchar>
#include <stdexcept>

namespace bindtest {

using namespace mluabind;

// Function-local statics, so the census exists on first use and outlives any one host; Reset
// clears it at each SetUp.
std::map<std::string, std::set<const void*>>& Census::Live()
{
    static std::map<std::string, std::set<const void*>> live;
    return live;
}

int& Census::Faults()
{
    static int faults = 0;
    return faults;
}

std::vector<std::string>& Census::Events()
{
    static std::vector<std::string> events;
    return events;
}

// insert reports false when the address is already alive under that class, which counts as a
// fault.
void Census::Born(const char* cls, const void* object)
{
    if (!Live()[cls].insert(object).second)
        ++Faults();
}

// An erase count other than 1 means the address was never born or already died; both count as
// faults. operator[] leaves an empty set for an unseen class, which TearDown's size check still
// passes.
void Census::Died(const char* cls, const void* object)
{
    if (Live()[cls].erase(object) != 1)
        ++Faults();
}

void Census::Reset()
{
    Live().clear();
    Faults() = 0;
    Events().clear();
}

namespace {

// Objects the engine took over from scripts; deleted by the test's tear-down.
std::vector<Shape*>& EngineOwned()
{
    static std::vector<Shape*> owned;
    return owned;
}

} // namespace

void Shape::Detach()
{
    // The shape is not deleted here; TearDown deletes every recorded one after the host is closed.
    EngineOwned().push_back(this);
}

Box::~Box()
{
    // Shapes still in the box belong to it and are deleted with it.
    for (Shape* shape : m_Items)
        delete shape;
    Census::Died("Box", this);
}

Shape* Box::Release()
{
    // An empty box gives null rather than popping an empty vector.
    if (m_Items.empty())
        return nullptr;
    Shape* shape = m_Items.back();
    // Once popped, the shape is no longer deleted by the box, so the caller owns it.
    m_Items.pop_back();
    return shape;
}

namespace {

// Each overload returns its own name, so a script can see which one was chosen for a given Lua
// value.
const char* PickInt(int) { return "int"; }
const char* PickBool(bool) { return "bool"; }
const char* PickText(const char*) { return "text"; }
const char* PickString(const std::string&) { return "string"; }
const char* PickShape(const Shape&) { return "shape"; }
const char* PickSquare(const Square&) { return "square"; }
const char* PickMutable(Square&) { return "mutable square"; }
int ShapeId(const Shape& shape) { return shape.GetId(); }
const char* PickPointer(const Shape* shape) { return shape ? "pointer" : "null pointer"; }
const char* WideText(const wchar_t* text) { return text ? "wide" : "null wide"; }
const char* WideString(const std::string&) { return "string"; }
// The same two types in opposite order, returning 1 or 2 to show which one ran.
int Amb(int, bool) { return 1; }
int Amb2(bool, int) { return 2; }

// Each echo returns its argument unchanged, so a script checks a value's round trip through one
// C++ type.
int EchoInt(int v) { return v; }
unsigned EchoUnsigned(unsigned v) { return v; }
short EchoShort(short v) { return v; }
bool EchoBool(bool v) { return v; }
char EchoChar(char v) { return v; }
wchar_t EchoWchar(wchar_t v) { return v; }
float EchoFloat(float v) { return v; }
double EchoDouble(double v) { return v; }
long long EchoLong(long long v) { return v; }
unsigned long long EchoULong(unsigned long long v) { return v; }
enum Color { Red = 1, Green = 2 };
// Found by the enum's type: Color is declared as the run from Red to Green.
constexpr zq::misc::EnumRange EnumRangeOf(Color)
{
    return zq::misc::EnumRun(Red, Green);
}
Color EchoColor(Color v) { return v; }
enum Style : unsigned { Bold = 1, Italic = 4 };
// Style is declared as flags, Bold | Italic being 5.
constexpr zq::misc::EnumRange EnumRangeOf(Style)
{
    return zq::misc::EnumFlags(Bold | Italic);
}
Style EchoStyle(const Style& v) { return v; }

std::string Pair(const Name& a, const Name& b)
{
    return std::string(a.Text()) + "|" + b.Text();
}
Unbound MakeUnbound() { return Unbound(); }
Unbound* UnboundPointer()
{
    // Static, so the pointer stays valid after the call returns.
    static Unbound u;
    return &u;
}
int TakeUnbound(const Unbound& u) { return u.value; }

int Throw(int n)
{
    // Positive numbers throw; zero and negatives come back, so a script can reach both the error
    // path and the normal one.
    if (n > 0)
        throw std::runtime_error("boom");
    return n;
}

int ThrowName(const Name&)
{
    throw std::runtime_error("boom");
}

// Worked: side 5 with a..g = 1..7 gives 5 + 1234567 = 1234572, one decimal digit per argument.
int SumWith(const Square* s, int a, int b, int c, int d, int e, int f, int g)
{
    // Positional: a different order gives a different number.
    return s->m_Side + a * 1000000 + b * 100000 + c * 10000 + d * 1000 + e * 100 + f * 10 + g;
}
int NegSide(Square* s, const Square&) { return -s->m_Side; }
// Different results tell the two additions apart: with side 3 and n 4, PlusLeft gives 7 and
// PlusRight 304.
int PlusLeft(const Square* s, int n, const Square&) { return n + s->m_Side; }
int PlusRight(const Square* s, const Square&, int n) { return s->m_Side * 100 + n; }
// Free functions taking the object as first parameter, bound below as methods.
float VecX(const zq::misc::Vector<float>* v) { return v->x; }
float VecY(const zq::misc::Vector<float>* v) { return v->y; }
const char* StringText(const std::string* s) { return s->c_str(); }

// Runs the global Lua function named, then reads the object: a handler that lets go of the object
// meanwhile must not take it from under the call.
void RunGlobal(const char* function)
{
    // The current Lua is the one a caller such as RunLua pushed, so this works only while a host
    // is pushed.
    lua_State* L = GetCurrentLua()->GetLuaState();
    lua_getglobal(L, function);
    // lua_call is unprotected: an error raised by the script leaves through the bound call.
    lua_call(L, 0, 0);
}
int ShapeRunThenId(Shape* shape, const char* function)
{
    RunGlobal(function);
    // The id is read after the script, so the test shows whether the object survived what the
    // script did.
    return shape->GetId();
}

} // namespace

RecordingHost::RecordingHost()
{
    // The standard libraries give scripts tostring and select, which EvalLua's wrapper uses.
    luaL_openlibs(GetLuaState());
}

void RecordingHost::ReportError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // Each report is stored formatted; TakeReports joins and clears them.
    reports.push_back(FormatText(fmt, args));
    va_end(args);
}

void BindFixture(CHost& host)
{
    // Every declaration is exported between BeginBinding and EndBinding on this host.
    CHost::BeginBinding(&host);

    NamespaceDeclaration* stdNs = MakeNamespaceDeclaration("std");
    using S = ConstSelfTypeTag;
    // S stands for the bound class itself as a const operand, so these operators combine strings
    // with strings or C strings on either side.
    stdNs->AddClass(MakeCCl<std::string>("string")
                        .Constructor<>()
                        .Constructor<const char*>()
                        .Method("c_str", &StringText)
                        .Operator<OperatorAdd, S, S>()
                        .Operator<OperatorEq, S, S>()
                        .Operator<OperatorEq, S, const char*>()
                        .Operator<OperatorEq, const char*, S>()
                        .Operator<OperatorLt, S, S>()
                        .Operator<OperatorLe, S, S>()
                        .Operator<OperatorConcat, S, S>()
                        .Operator<OperatorConcat, S, const char*>()
                        .Operator<OperatorConcat, const char*, S>());
    // std is exported on its own, apart from the zq root below.
    host.ExportDeclarations(stdNs);

    NamespaceDeclaration* test = MakeNamespaceDeclaration("test");
    // Two Which methods differ only in constness; KIND is declared here as 1 and again on Square
    // as 2.
    CCl<Shape>& shape = MakeCCl<Shape>("Shape")
                            .Constructor<>()
                            .Constructor<int>()
                            .Method("GetId", &Shape::GetId)
                            .Method("SetId", &Shape::SetId)
                            .Method("Kind", &Shape::Kind)
                            .Method("Which", static_cast<int (Shape::*)()>(&Shape::Which))
                            .Method("Which", static_cast<int (Shape::*)() const>(&Shape::Which))
                            .Method("Detach", &Shape::Detach, MakeAdoptPolicy(0))
                            .Method("RunThenId", &ShapeRunThenId)
                            .Member("id", &Shape::m_Id)
                            .Constant("KIND", 1)
                            .Constant("SHAPES", 10);

    // Square derives from Shape, so its objects take Shape's methods too; its two additions take
    // the int after or before the Square operand.
    CCl<Square>& square = MakeCCl<Square>("Square")
                              .Base<Shape>()
                              .Constructor<>()
                              .Constructor<int, int>()
                              .Method("Side", &Square::Side)
                              .Method("Self", &Square::Self)
                              .Method("ConstSelf", &Square::ConstSelf)
                              .Method("Copy", &Square::Copy)
                              .Method("AsShape", &Square::AsShape)
                              .Method("Nothing", &Square::Nothing)
                              .Method("Area", &Square::Area)
                              .Method("SumWith", &SumWith)
                              .Member("side", &Square::m_Side)
                              // A member of the derived class under the name of a base method: the
                              // method wins.
                              .Member("GetId", &Square::m_Side)
                              .Constant("KIND", 2)
                              .Operator(OperatorUnm, &NegSide)
                              .Operator(OperatorAdd, &PlusLeft)
                              .Operator(OperatorAdd, &PlusRight);

    // Name is made implicitly from a C string but only explicitly from an int; Box's Add carries
    // adopt policy 1 and Release -1, matching a box that deletes what it holds and gives up what
    // it releases; Vector's subtraction uses SelfTypeTag where its other operators use S; several
    // functions share the names Pick, Wide and Amb, so a call must choose among overloads by its
    // Lua arguments.
    test->AddClass(shape)
        .AddClass(square)
        .AddClass(MakeCCl<Name>("Name").Constructor<const char*>().ExplicitConstructor<int>().Method("Text",
                                                                                                   &Name::Text))
        .AddClass(MakeCCl<Box>("Box")
                      .Constructor<>()
                      .Method("Add", &Box::Add, MakeAdoptPolicy(1))
                      .Method("Release", &Box::Release, MakeAdoptPolicy(-1))
                      .Method("Count", &Box::Count))
        .AddClass(MakeCCl<zq::misc::Vector<float>>("Vector")
                      .Constructor<float, float>()
                      .Method("X", &VecX)
                      .Method("Y", &VecY)
                      .Operator<OperatorAdd, S, S>()
                      .Operator<OperatorSub, SelfTypeTag, SelfTypeTag>()
                      .Operator<OperatorMul, S, float>()
                      .Operator<OperatorMul, float, S>()
                      .Operator<OperatorDiv, S, float>()
                      .Operator<OperatorEq, S, S>())
        .AddFunction(MakeFunctionClass("Pick", &PickInt))
        .AddFunction(MakeFunctionClass("Pick", &PickBool))
        .AddFunction(MakeFunctionClass("Pick", &PickText))
        .AddFunction(MakeFunctionClass("Pick", &PickString))
        .AddFunction(MakeFunctionClass("Pick", &PickShape))
        .AddFunction(MakeFunctionClass("Pick", &PickSquare))
        .AddFunction(MakeFunctionClass("PickMutable", &PickMutable))
        .AddFunction(MakeFunctionClass("PickPointer", &PickPointer))
        .AddFunction(MakeFunctionClass("ShapeId", &ShapeId))
        .AddFunction(MakeFunctionClass("Wide", &WideText))
        .AddFunction(MakeFunctionClass("Wide", &WideString))
        .AddFunction(MakeFunctionClass("Amb", &Amb))
        .AddFunction(MakeFunctionClass("Amb", &Amb2))
        .AddFunction(MakeFunctionClass("EchoInt", &EchoInt))
        .AddFunction(MakeFunctionClass("EchoUnsigned", &EchoUnsigned))
        .AddFunction(MakeFunctionClass("EchoShort", &EchoShort))
        .AddFunction(MakeFunctionClass("EchoBool", &EchoBool))
        .AddFunction(MakeFunctionClass("EchoChar", &EchoChar))
        .AddFunction(MakeFunctionClass("EchoWchar", &EchoWchar))
        .AddFunction(MakeFunctionClass("EchoFloat", &EchoFloat))
        .AddFunction(MakeFunctionClass("EchoDouble", &EchoDouble))
        .AddFunction(MakeFunctionClass("EchoLong", &EchoLong))
        .AddFunction(MakeFunctionClass("EchoULong", &EchoULong))
        .AddFunction(MakeFunctionClass("EchoColor", &EchoColor))
        .AddFunction(MakeFunctionClass("EchoStyle", &EchoStyle))
        .AddFunction(MakeFunctionClass("Pair", &Pair))
        .AddFunction(MakeFunctionClass("Throw", &Throw))
        .AddFunction(MakeFunctionClass("ThrowName", &ThrowName))
        .AddFunction(MakeFunctionClass("MakeUnbound", &MakeUnbound))
        .AddFunction(MakeFunctionClass("UnboundPointer", &UnboundPointer))
        .AddFunction(MakeFunctionClass("TakeUnbound", &TakeUnbound))
        .AddConstant(MakeConstant("ANSWER", 42));

    // test is nested under zq, so scripts reach it as zq.test.
    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(test);
    host.ExportDeclarations(root);
    CHost::EndBinding();
}

namespace {

// The references the script and the engine hold, seen inside a call: a pointer taken by const
// reference is the call's own copy, whose reference is not counted here.
int RefsOf(const WidgetPtr& pointer)
{
    // Null gives -1; otherwise one is taken off for the const-reference copy.
    return pointer ? static_cast<int>(pointer->GetRefCount()) - 1 : -1;
}
int CountOf(const Widget* widget)
{
    // A raw pointer makes no copy, so the count is read as it is.
    return widget ? static_cast<int>(widget->GetRefCount()) : -1;
}
int IdOf(const Widget& widget)
{
    return widget.GetId();
}
int WidgetRunThenId(Widget* widget, const char* function)
{
    RunGlobal(function);
    return widget->GetId();
}
WidgetPtr MakeWidget(int id)
{
    return WidgetPtr(new Widget(id));
}
// A new object that nothing holds yet.
Widget* CreateWidget(int id)
{
    return new Widget(id);
}

} // namespace

void BindWidgets(CHost& host)
{
    using namespace zq::misc;
    CHost::BeginBinding(&host);
    // Panel is both a class in ui and, holding the iterator classes, a namespace there.
    NamespaceDeclaration* panel = MakeNamespaceDeclaration("Panel");
    // Iterator classes for the widget list and for mutable and const square lists.
    panel->AddClass(RegisterGenericIterator<CGenericIterator<WidgetList>>("WidgetIteratorT"))
        .AddClass(RegisterGenericIterator<CGenericIterator<SquareList>>("SquaresIteratorT"))
        .AddClass(RegisterGenericIterator<CConstGenericIterator<SquareList>>("ConstSquaresIteratorT"));
    NamespaceDeclaration* ui = MakeNamespaceDeclaration("ui");
    ui->AddClass(MakeCCl<Widget>("Widget")
                     .Constructor<>()
                     .Constructor<int>()
                     .Method("GetId", &Widget::GetId)
                     .Method("SetId", &Widget::SetId)
                     .Method("RunThenId", &WidgetRunThenId)
                     .Member("id", &Widget::m_Id))
        .AddClass(MakeCCl<Button>("Button").Base<Widget>().Constructor<int>().Method("Press", &Button::Press))
        .AddClass(RegisterPtrTClass<Widget>("WidgetPtrT"))
        .AddClass(MakeCCl<Panel>("Panel")
                      .Constructor<>()
                      .Member("child", &Panel::child)
                      .Method("Add", &Panel::Add)
                      .Method("AddSquare", &Panel::AddSquare)
                      .Method("Children", &Panel::Children)
                      .Method("Squares", &Panel::Squares)
                      .Method("ConstSquares", &Panel::ConstSquares)
                      .Method("Nowhere", &Panel::Nowhere))
        .AddNamespace(panel)
        .AddFunction(MakeFunctionClass("RefsOf", &RefsOf))
        .AddFunction(MakeFunctionClass("CountOf", &CountOf))
        .AddFunction(MakeFunctionClass("IdOf", &IdOf))
        .AddFunction(MakeFunctionClass("MakeWidget", &MakeWidget))
        .AddFunction(MakeFunctionClass("CreateWidget", &CreateWidget));
    host.ExportDeclarations(ui);
    CHost::EndBinding();
}

std::string RunLua(CHost& host, const std::string& code)
{
    lua_State* L = host.GetLuaState();
    // The top is saved so the error message is dropped and the stack is left as it was found.
    const int top = lua_gettop(L);
    // The host is current for the whole run, so bound functions such as RunGlobal can find it; it
    // is popped even when the script fails.
    PushCurrentLua(&host);
    int status = luaL_loadstring(L, code.c_str());
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    PopCurrentLua();
    std::string error;
    // Load and run errors come back as text, empty on success; an error value that is neither
    // string nor number has no text and gets the placeholder.
    if (status != 0) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "(error without text)";
    }
    lua_settop(L, top);
    return error;
}

std::string EvalLua(CHost& host, const std::string& code)
{
    // The code runs as the body of f; g turns no values into 'none' and otherwise only the first
    // into text, so 'return 1, 2' gives '1' and 'return nil' gives 'nil'. The newline before end
    // keeps a trailing line comment in the code from hiding it.
    const std::string error =
        RunLua(host, "local function f() " + code + "\n end local function g(...) if select('#', ...) == 0 then "
                     "return 'none' end return tostring((...)) end __result = g(f())");
    if (!error.empty())
        return "error: " + error;
    lua_State* L = host.GetLuaState();
    lua_getglobal(L, "__result");
    // g always returns a string, so the result has text here.
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

void BindingTest::SetUp()
{
    // The census is cleared before the new host, so counts start at zero.
    Census::Reset();
    m_Host = std::make_unique<RecordingHost>();
    BindFixture(*m_Host);
}

void BindingTest::TearDown()
{
    // The host is closed first and the engine-owned shapes deleted next, so the census is read
    // after both holders have let go.
    CloseHost();
    for (Shape* shape : EngineOwned())
        delete shape;
    EngineOwned().clear();
    EXPECT_EQ(Census::Faults(), 0) << "an object was deleted twice or never made";
    for (const auto& entry : Census::Live())
        EXPECT_EQ(entry.second.size(), 0u) << entry.first << " objects left alive";
    // -1 means every push of a current Lua was popped.
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), -1);
}

std::string BindingTest::TakeReports()
{
    std::string text;
    for (const std::string& report : m_Host->reports)
        text += report;
    m_Host->reports.clear();
    return text;
}

void BindingTest::Collect()
{
    PushCurrentLua(m_Host.get());
    // Two full collections, since Lua frees an object with a finalizer only on the cycle after its
    // finalizer ran; the host is current so finalizers can reach it.
    lua_gc(m_Host->GetLuaState(), LUA_GCCOLLECT, 0);
    lua_gc(m_Host->GetLuaState(), LUA_GCCOLLECT, 0);
    PopCurrentLua();
}

void BindingTest::CloseHost()
{
    m_Host.reset();
}

} // namespace bindtest
