/*
 * Tests of iterator types bound to scripts. SetUp builds a panel holding three squares and two
 * widgets, and defines a script helper walk that drives an iterator through IsEnd, Get and Next,
 * mapping each element and joining the results with commas. The cases check whether elements reach
 * scripts as copies or as counted pointers, that const iterators give only const elements and
 * refuse the non-const Next, and that Get at the end is reported and yields nothing.
 */
#include "tests/lua/BindingFixture.h"

namespace bindtest {
namespace {

using namespace mluabind;

class IteratorTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Registers the widget bindings before any script below refers to ui.
        BindWidgets(*m_Host);
        // Squares get ids 1 to 3 and the children are widgets 7 and 8; every expected list below
        // follows from these.
        EXPECT_EQ(Run("panel = ui.Panel() panel.AddSquare(1) panel.AddSquare(2) panel.AddSquare(3) "
                      "panel.Add(ui.Widget(7)) panel.Add(ui.Widget(8))"),
                  "");
        // walk tests IsEnd before each Get, so it never triggers the end-of-list report checked
        // separately.
        EXPECT_EQ(Run("function walk(it, f) local t = {} while not it.IsEnd() do t[#t + 1] = f(it.Get()) it.Next() end "
                      "return table.concat(t, ',') end"),
                  "");
    }
};

TEST_F(IteratorTest, ScriptsWalkEngineLists)
{
    struct Case {
        const char* code;
        const char* result;
    };
    // In the SetId cases, squares come back as copies, so ids set to 10, 20, 30 are lost and the
    // const walk still reads 1,2,3. Widget pointers reach the originals, so the ids become 70,80.
    const Case cases[] = {
        {"return walk(panel.Squares(), function(s) return s.GetId() end)", "1,2,3"},
        {"return walk(panel.ConstSquares(), function(s) return s.Side() end)", "1,2,3"},
        {"return walk(panel.Children(), function(w) return w.GetId() end)", "7,8"},
        // The elements are copies the script owns, so none is a list node the list may free: a value
        // changed through one leaves the list as it was, while a counted pointer's copy reaches the
        // list's own object.
        {"walk(panel.Squares(), function(s) s.SetId(s.GetId() * 10) end) "
         "return walk(panel.ConstSquares(), function(s) return s.GetId() end)",
         "1,2,3"},
        {"walk(panel.Children(), function(w) w.SetId(w.GetId() * 10) end) "
         "return walk(panel.Children(), function(w) return w.GetId() end)",
         "70,80"},
        {"return walk(panel.Children(), function(w) return __get_typeex(w) end)",
         "ui.WidgetPtrT owned,ui.WidgetPtrT owned"},
        {"return __get_typeex(panel.Squares()) .. ' ' .. __get_type(ui.Panel.WidgetIteratorT)",
         "ui.Panel.SquaresIteratorT owned table"},
        {"return tostring(ui.Panel().Squares().IsEnd()) .. tostring(panel.Nowhere().IsEnd())", "truetrue"},
        // Next at the end stays there.
        {"local it = ui.Panel().Children() it.Next() return tostring(it.IsEnd())", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        // Each case must leave no report; reports are taken per case so one case's report can't
        // show up in the next.
        EXPECT_EQ(TakeReports(), "");
    }
}

TEST_F(IteratorTest, ConstIteratorsOnlyReachConstElements)
{
    struct Case {
        const char* code;
        const char* result;
        const char* report;
    };
    // Get on a plain iterator gives a mutable Square. Through __const or ConstSquares it gives a
    // const Square. Calling the non-const SetId or Next on a const value fails overload matching
    // with the report shown, and Eval yields none.
    const Case cases[] = {
        {"return __get_typeex(panel.Squares().Get())", "zq.test.Square owned", ""},
        {"return __get_typeex(__const(panel.Squares()).Get())", "zq.test.Square const owned", ""},
        {"return __get_typeex(panel.ConstSquares().Get())", "zq.test.Square const owned", ""},
        {"return panel.ConstSquares().Get().SetId(5)", "none",
         "Can't match method to call 'zq.test.Shape.SetId const', candidates are:\nSetId(int)\nParameters are:\n"
         "* number\nCaused by: no one can be used.\n"},
        {"return __const(panel.Squares()).Next()", "none",
         "Can't match method to call 'ui.Panel.SquaresIteratorT.Next const', candidates are:\nNext()\n"
         "Parameters are:\nNone\nCaused by: no one can be used.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
}

TEST_F(IteratorTest, GetAtTheEndIsReported)
{
    // Empty lists from fresh panels, a Children list, and panel.Nowhere, which the walk cases show
    // is already at its end.
    const char* const walks[] = {"ui.Panel().Squares()", "ui.Panel().ConstSquares()", "panel.Nowhere()",
                                 "ui.Panel().Children()"};
    for (const char* walk : walks) {
        SCOPED_TRACE(walk);
        EXPECT_EQ(Eval(std::string("return ") + walk + ".Get()"), "none");
        EXPECT_EQ(TakeReports(), "GenericIterator::Get: panic - the iterator is at the end of its list!\n");
    }
    // Three Nexts pass the three squares, so this Get lands at the end.
    EXPECT_EQ(Eval("local it = panel.Squares() it.Next() it.Next() it.Next() return it.Get()"), "none");
    EXPECT_EQ(TakeReports(), "GenericIterator::Get: panic - the iterator is at the end of its list!\n");
}

} // namespace
} // namespace bindtest
