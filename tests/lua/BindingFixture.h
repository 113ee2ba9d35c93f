#pragma once

// Classes bound to Lua by the binding tests, with counters of live objects so that every test can
// check that each object is deleted exactly once, and a host that records the binding's reports.
#include "engine/lua/Host.h"
#include "engine/lua/binding/Binding.h"
#include "engine/misc/GenericIterator.h"
#include "engine/misc/RefCountedObj.h"
#include "engine/misc/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bindtest {

// Live objects per class name; a delete of an object that is not alive is counted as a fault.
struct Census {
    static std::map<std::string, std::set<const void*>>& Live();
    static int& Faults();
    static std::vector<std::string>& Events();
    static void Born(const char* cls, const void* object);
    static void Died(const char* cls, const void* object);
    static int Alive(const char* cls) { return static_cast<int>(Live()[cls].size()); }
    static void Reset();
};

class Shape {
public:
    Shape() : Shape(0) {}
    explicit Shape(int id) : m_Id(id) { Census::Born("Shape", this); }
    Shape(const Shape& other) : m_Id(other.m_Id) { Census::Born("Shape", this); }
    Shape& operator=(const Shape&) = default;
    virtual ~Shape() { Census::Died("Shape", this); }

    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }
    virtual std::string Kind() const { return "shape"; }
    // Non-const and const overloads of one name: which one ran.
    int Which() { return 1; }
    int Which() const { return 2; }
    // The engine takes the object over (for example into a scene that deletes it).
    void Detach();

    int m_Id;
};

class Square : public Shape {
public:
    Square() : Square(0, 1) {}
    Square(int id, int side) : Shape(id), m_Side(side) { Census::Born("Square", this); }
    Square(const Square& other) : Shape(other), m_Side(other.m_Side) { Census::Born("Square", this); }
    Square& operator=(const Square&) = default;
    ~Square() override { Census::Died("Square", this); }

    std::string Kind() const override { return "square"; }
    int Side() const { return m_Side; }
    Square* Self() { return this; }
    const Square* ConstSelf() const { return this; }
    Square Copy() const { return *this; }
    Shape* AsShape() { return this; }
    Square* Nothing() { return nullptr; }
    int Area(int scale, int extra) const { return m_Side * m_Side * scale + extra; }

    int m_Side;
};

// Implicitly built from a text; explicitly from a number.
class Name {
public:
    Name(const char* text) : m_Text(text ? text : "") { Census::Born("Name", this); Census::Events().push_back("+" + m_Text); }
    explicit Name(int n) : m_Text(std::to_string(n)) { Census::Born("Name", this); }
    Name(const Name& other) : m_Text(other.m_Text) { Census::Born("Name", this); }
    ~Name()
    {
        Census::Events().push_back("-" + m_Text);
        Census::Died("Name", this);
    }
    const char* Text() const { return m_Text.c_str(); }

    std::string m_Text;
};

// Deletes what it holds.
class Box {
public:
    Box() { Census::Born("Box", this); }
    ~Box();
    void Add(Shape* shape) { m_Items.push_back(shape); }
    // Hands the last item over; the caller owns it.
    Shape* Release();
    int Count() const { return static_cast<int>(m_Items.size()); }

    std::vector<Shape*> m_Items;
};

// A class that is never bound.
struct Unbound {
    int value = 0;
};

// Two classes exported under one Lua name.
struct DupA {
    DupA() { Census::Born("DupA", this); }
    ~DupA() { Census::Died("DupA", this); }
    int tag = 1;
};
struct DupB {
    DupB() { Census::Born("DupB", this); }
    ~DupB() { Census::Died("DupB", this); }
    double payload[4] = {2, 0, 0, 0};
};

// A reference-counted class, a class derived from it, and an engine object that holds them.
class Widget : public zq::misc::CRefCountedObj {
public:
    explicit Widget(int id = 0) : m_Id(id) { Census::Born("Widget", this); }
    Widget(const Widget& other) : CRefCountedObj(other), m_Id(other.m_Id) { Census::Born("Widget", this); }
    ~Widget() override { Census::Died("Widget", this); }
    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }

    int m_Id;
};

class Button : public Widget {
public:
    explicit Button(int id = 0) : Widget(id) { Census::Born("Button", this); }
    ~Button() override { Census::Died("Button", this); }
    int Press() { return ++m_Presses; }

    int m_Presses = 0;
};

using WidgetPtr = boost::intrusive_ptr<Widget>;
using WidgetList = std::list<WidgetPtr>;
using SquareList = std::vector<Square>;

class Panel {
public:
    Panel() { Census::Born("Panel", this); }
    ~Panel() { Census::Died("Panel", this); }
    void Add(const WidgetPtr& widget) { children.push_back(widget); }
    void AddSquare(int id) { squares.emplace_back(id, id); }
    zq::misc::CGenericIterator<WidgetList> Children() { return zq::misc::CGenericIterator<WidgetList>(&children); }
    zq::misc::CGenericIterator<SquareList> Squares() { return zq::misc::CGenericIterator<SquareList>(&squares); }
    zq::misc::CConstGenericIterator<SquareList> ConstSquares() const
    {
        return zq::misc::CConstGenericIterator<SquareList>(&squares);
    }
    // An iterator without a container.
    zq::misc::CGenericIterator<SquareList> Nowhere() { return zq::misc::CGenericIterator<SquareList>(); }

    WidgetPtr child;
    WidgetList children;
    SquareList squares;
};

// Reports are recorded and the call goes on, as the engine's host does, without message boxes.
class RecordingHost : public mluabind::CHost {
public:
    RecordingHost();
    void ReportError(const char* fmt, ...) override __attribute__((format(printf, 2, 3)));
    std::vector<std::string> reports;
};

// Binds the fixture classes into zq.test (std.string for standard strings, zq.test.Vector for
// Vector<float>).
void BindFixture(mluabind::CHost& host);
// Binds the widget classes into ui: ui.Widget, ui.Button, ui.WidgetPtrT, ui.Panel with its
// iterator classes ui.Panel.WidgetIteratorT, ui.Panel.SquaresIteratorT and
// ui.Panel.ConstSquaresIteratorT, and functions that look at reference counts.
void BindWidgets(mluabind::CHost& host);

// Runs a chunk with the host current; the error text, or "" on success. Results are dropped.
std::string RunLua(mluabind::CHost& host, const std::string& code);
// The text form of the chunk's first result (tostring), "none" for no result, or "error: ..."
// when it failed.
std::string EvalLua(mluabind::CHost& host, const std::string& code);

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Run(const std::string& code) { return RunLua(*m_Host, code); }
    std::string Eval(const std::string& code) { return EvalLua(*m_Host, code); }
    // The reports since the last call, joined.
    std::string TakeReports();
    void Collect();
    void CloseHost();

    std::unique_ptr<RecordingHost> m_Host;
};

} // namespace bindtest
