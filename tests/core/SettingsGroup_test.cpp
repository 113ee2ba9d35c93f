/*
 * Tests CSettingsGroup, a tree of named nodes that keeps attributes sorted by name, keeps children
 * in insertion order, and keeps an index of children added with an object name. It also tests the
 * typed value reading built on that tree. Nodes are built with the Node helper and shared through
 * Ptr, and each child records its parent and its next sibling. Failed lookups return the one
 * shared Empty group, which refuses every write, so chained GetChild calls never yield null. The
 * value tests cover whole-text number parsing, with log lines naming the node path, as well as
 * bool, vectors, colours, wide text, ReadValue writing only when the attribute is present, float
 * rounding as saved, and truncation into a fixed-size name.
 */
#include "engine/core/SettingsGroup.h"
#include "engine/core/SettingsValue.h"
#include "engine/misc/XmlValueText.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using zq::core::CSettingsGroup;
using zq::graphics::Color;
using zq::misc::Vector;
using Ptr = CSettingsGroup::Ptr;

namespace {

// Creates the group, then adds each attribute in list order. AddValue keeps repeated keys, so a
// key given twice is stored twice.
Ptr Node(const char* name, std::vector<std::pair<const char*, const char*>> attributes = {})
{
    Ptr node(new CSettingsGroup(CSettingsGroup::Name(name)));
    for (const auto& [key, value] : attributes)
        node->AddValue(key, value);
    return node;
}

// Collects child names by following GetFirstChildRef and then GetNextSiblingRef until null. A
// child with an empty name reports no next sibling, which ends the walk there.
std::vector<std::string> Names(const CSettingsGroup& group)
{
    std::vector<std::string> names;
    for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
        names.push_back(child->GetId().c_str());
    return names;
}

} // namespace

TEST(SettingsGroup, FailedLookupsGiveTheSharedEmptyGroup)
{
    const Ptr root = Node("root");
    root->AddChild(Node("a"));

    // The miss returns the very Empty instance, and every lookup made on Empty returns Empty
    // again, so chains stay valid.
    const CSettingsGroup& missing = root->GetChild("nothing");
    EXPECT_EQ(&missing, &CSettingsGroup::Empty());
    EXPECT_TRUE(missing.GetId().empty());
    EXPECT_EQ(missing.GetFirstChildRef(), nullptr);
    EXPECT_EQ(&missing.GetNextSibling(), &CSettingsGroup::Empty());
    EXPECT_EQ(&root->GetNamedChild("nothing"), &CSettingsGroup::Empty());
    EXPECT_EQ(&root->GetChildByAttribute("a", "id", "x"), &CSettingsGroup::Empty());
    // The Ref variants report a miss as null rather than Empty, even when the search is recursive.
    EXPECT_EQ(root->GetChildRef("nothing", true), nullptr);
    EXPECT_EQ(missing.GetValue("x"), "");
    EXPECT_EQ(missing.GetValueAs<int>("x"), 0);
    // An attribute index past the end gives the shared EmptyName, and a missing value reads as
    // empty text or 0.
    EXPECT_EQ(&missing.GetAttribute(0), &CSettingsGroup::EmptyName());
}

TEST(SettingsGroup, WritesIntoTheSharedEmptyGroupAreRefused)
{
    zqtest::LogCapture log;
    CSettingsGroup& empty = zq::core::CSettingsGroup::Empty();
    // AddValue, AddChild and a CopyTo that targets Empty must all leave Empty with no attributes,
    // no children and no name, because every failed lookup hands out this same object. The refusal
    // is logged.
    empty.AddValue("x", "1");
    EXPECT_FALSE(empty.AddChild(Node("a")));
    Node("source", {{"y", "2"}})->CopyTo(empty);

    EXPECT_EQ(empty.EnumAttributes(), 0u);
    EXPECT_EQ(empty.EnumChildren(""), 0u);
    EXPECT_TRUE(empty.GetId().empty());
    EXPECT_NE(log.Text().find("refused on the shared empty group"), std::string::npos);
}

TEST(SettingsGroup, ChildrenInOrderCountedByNameAndIteratedToTheEmptyGroup)
{
    const Ptr root = Node("root");
    root->AddChild(Node("button"));
    root->AddChild(Node("label"));
    root->AddChild(Node("button"));

    // An empty name counts every child; any other name counts only the children with that exact
    // name.
    EXPECT_EQ(root->EnumChildren(""), 3u);
    EXPECT_EQ(root->EnumChildren("button"), 2u);
    EXPECT_EQ(root->EnumChildren("edit"), 0u);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"button", "label", "button"}));

    int steps = 0;
    // GetFirstChild and GetNextSibling end at Empty, whose empty id stops the loop after the three
    // children.
    for (const CSettingsGroup* node = &root->GetFirstChild(); !node->GetId().empty(); node = &node->GetNextSibling())
        ++steps;
    EXPECT_EQ(steps, 3);
}

TEST(SettingsGroup, ChildSearchesAreDepthFirstAndFirstMatchWins)
{
    // root { a { target(id=1) }, target(id=2), b { target(id=3) } }
    const Ptr root = Node("root");
    const Ptr a = Node("a");
    a->AddChild(Node("target", {{"id", "1"}}));
    root->AddChild(a);
    root->AddChild(Node("target", {{"id", "2"}}));
    const Ptr b = Node("b");
    b->AddChild(Node("target", {{"id", "3"}}));
    root->AddChild(b);

    // A non-recursive search sees only direct children, so the "target" with id 2 wins. A
    // recursive search goes depth-first into "a" first, so id 1 is found before the direct child.
    EXPECT_EQ(root->GetChild("target").GetValue("id"), "2");
    EXPECT_EQ(root->GetChild("target", true).GetValue("id"), "1");
    // The "target" with id 3 lies under "b", so only the recursive search on the next line reaches
    // it.
    EXPECT_EQ(root->GetChildByAttributeRef("target", "id", "3"), nullptr);
    EXPECT_EQ(root->GetChildByAttribute("target", "id", "3", true).GetValue("id"), "3");
    EXPECT_EQ(root->GetChildByAttribute("target", "id", "2").GetValue("id"), "2");
    // The value must match exactly.
    EXPECT_EQ(root->GetChildByAttributeRef("target", "id", "2 ", true), nullptr);
}

TEST(SettingsGroup, NamedChildrenAreFoundOnlyThroughTheNamedIndex)
{
    const Ptr root = Node("root");
    const Ptr plain = Node("panel");
    plain->AddChild(Node("hidden"), "inner");
    root->AddChild(plain);
    const Ptr scroll = Node("scroll");
    scroll->AddChild(Node("bar"), "vertical");
    root->AddChild(scroll, "scroll_group");

    // GetNamedChild searches only children added with an object name. A recursive search descends
    // only through such children, so "vertical" under "scroll_group" is found.
    EXPECT_EQ(&root->GetNamedChild("scroll_group"), scroll.get());
    EXPECT_EQ(root->GetNamedChildRef("vertical"), nullptr);
    EXPECT_EQ(root->GetNamedChild("vertical", true).GetId(), CSettingsGroup::Name("bar"));
    // "panel" was added without an object name, so nothing below it is reached.
    EXPECT_EQ(root->GetNamedChildRef("inner", true), nullptr);
    // Named children are also ordinary children: the root has two.
    EXPECT_EQ(root->EnumChildren(""), 2u);
}

TEST(SettingsGroup, RemoveChild)
{
    const Ptr root = Node("root");
    const Ptr a = Node("a");
    const Ptr b = Node("b");
    root->AddChild(a, "first");
    root->AddChild(b);

    const Ptr stranger = Node("a");
    // A node that is not a child is refused, even when its name matches one, and the order is left
    // unchanged.
    EXPECT_FALSE(root->RemoveChild(*stranger));
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"a", "b"}));

    // Removing a child clears its parent and next-sibling links and drops its entry from the named
    // index. A second removal of the same node fails.
    EXPECT_TRUE(root->RemoveChild(*a));
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"b"}));
    EXPECT_EQ(root->GetNamedChildRef("first"), nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetNextSiblingRef(), nullptr);
    EXPECT_FALSE(root->RemoveChild(*a));

    // The children behind a removed one move up. A child of one node is refused by another until it
    // is taken out; then it walks that one's children.
    const Ptr c = Node("c");
    const Ptr d = Node("d");
    root->AddChild(c);
    root->AddChild(d);
    root->AddChild(Node("e"));
    EXPECT_TRUE(root->RemoveChild(*c));
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"b", "d", "e"}));
    const Ptr other = Node("other");
    other->AddChild(Node("x"));
    // "d" is still a child of the root, so "other" refuses it and keeps only "x".
    EXPECT_FALSE(other->AddChild(d));
    EXPECT_EQ(Names(*other), (std::vector<std::string>{"x"}));
    EXPECT_EQ(d->GetParent(), root.get());
    EXPECT_TRUE(root->RemoveChild(*d));
    // Once "d" has been removed from the root, it can be added to "other". It arrives last with no
    // next sibling, and the later "y" is linked after it.
    EXPECT_TRUE(other->AddChild(d));
    EXPECT_EQ(d->GetNextSiblingRef(), nullptr);
    other->AddChild(Node("y"));
    EXPECT_EQ(Names(*other), (std::vector<std::string>{"x", "d", "y"}));
    EXPECT_EQ(d->GetNextSiblingRef()->GetId(), "y");
    // Removing the root's first remaining child, "b", leaves the children of "other" untouched.
    EXPECT_TRUE(root->RemoveChild(*root->GetFirstChildRef()));
    EXPECT_EQ(Names(*other), (std::vector<std::string>{"x", "d", "y"}));
}

TEST(SettingsGroup, ChildrenKeptElsewhereOutliveTheirParentWithoutOne)
{
    // Destroying the parent clears the links of a child that is still held elsewhere, so that
    // child neither points at a dead parent nor at a dead sibling.
    Ptr kept;
    {
        const Ptr root = Node("root");
        kept = Node("a");
        root->AddChild(kept);
        root->AddChild(Node("b"));
    }
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetNextSiblingRef(), nullptr);
}

TEST(SettingsGroup, AddChildRefusesCycles)
{
    zqtest::LogCapture log;
    const Ptr root = Node("root");
    const Ptr child = Node("child");
    ASSERT_TRUE(root->AddChild(child));
    // AddChild refuses the node itself, any of its ancestors (here the root under its own child)
    // and a null Ptr. The tree is left as it was, and a cycle is logged as "would contain itself".
    EXPECT_FALSE(root->AddChild(root));
    EXPECT_FALSE(child->AddChild(root));
    EXPECT_FALSE(root->AddChild(Ptr()));
    EXPECT_EQ(child->EnumChildren(""), 0u);
    EXPECT_EQ(root->EnumChildren(""), 1u);
    EXPECT_NE(log.Text().find("would contain itself"), std::string::npos);
}

TEST(SettingsGroup, NodesWithEmptyNamesHaveNoNextSibling)
{
    const Ptr root = Node("root");
    root->AddChild(Node(""));
    root->AddChild(Node("after"));
    // A child with an empty name reports no next sibling, even though "after" was added behind it.
    EXPECT_EQ(root->GetFirstChild().GetNextSiblingRef(), nullptr);
}

TEST(SettingsGroup, AttributesSortedDuplicatesKeptEarlierOneRead)
{
    // Five attributes are added, including "x" twice with different values.
    const Ptr node = Node("n", {{"y", "1"}, {"b", "2"}, {"x", "first"}, {"x", "second"}, {"a", "3"}});

    EXPECT_EQ(node->EnumAttributes(), 5u);
    std::vector<std::string> order;
    for (unsigned i = 0; i < node->EnumAttributes(); ++i)
        order.push_back(node->GetAttribute(i).c_str());
    // GetAttribute walks the names in sorted order, and both copies of "x" are kept.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "x", "x", "y"}));
    EXPECT_TRUE(node->GetAttribute(5).empty());
    // A repeated key reads as the value that was added first.
    EXPECT_EQ(node->GetValue("x"), "first");
    EXPECT_TRUE(node->IsValue("a"));
    EXPECT_FALSE(node->IsValue("z"));
    EXPECT_FALSE(node->IsValue(""));
    EXPECT_EQ(node->GetValue("zz"), "");
}

TEST(SettingsGroup, CopyToAppendsChildrenWithObjectNamesAndReplacesAttributes)
{
    const Ptr source = Node("template", {{"w", "10"}, {"h", "20"}});
    const Ptr inner = Node("label", {{"text", "$12"}});
    inner->AddChild(Node("insets", {{"l", "1"}}));
    source->AddChild(inner, "caption");
    source->AddChild(Node("image"));

    const Ptr target = Node("window", {{"old", "gone"}});
    target->AddChild(Node("existing"));
    // CopyTo renames the target to the source's name and replaces all of its attributes. It
    // appends deep copies of the source's children after the target's own children, keeping the
    // object names.
    source->CopyTo(*target);

    EXPECT_EQ(target->GetId(), CSettingsGroup::Name("template"));
    EXPECT_EQ(Names(*target), (std::vector<std::string>{"existing", "label", "image"}));
    EXPECT_FALSE(target->IsValue("old"));
    EXPECT_EQ(target->EnumAttributes(), 2u);
    EXPECT_EQ(target->GetValue("w"), "10");
    // The copy of "label" is reachable under its object name "caption", and its parent is the
    // target rather than the source.
    const CSettingsGroup& copied = target->GetNamedChild("caption");
    EXPECT_NE(&copied, inner.get());
    EXPECT_EQ(copied.GetValue("text"), "$12");
    EXPECT_EQ(copied.GetChild("insets").GetValue("l"), "1");
    EXPECT_EQ(copied.GetParent(), target.get());

    // A deep copy: changing the copy leaves the source alone.
    target->GetChild("label").AddValue("extra", "1");
    EXPECT_FALSE(inner->IsValue("extra"));
}

TEST(SettingsGroup, CopyToItselfCopiesEachChildOnce)
{
    const Ptr node = Node("n");
    node->AddChild(Node("a"));
    // Copying a node into itself appends each original child once, so "a" becomes "a", "a". The
    // walk does not pick up the copies it appends.
    node->CopyTo(*node);
    EXPECT_EQ(Names(*node), (std::vector<std::string>{"a", "a"}));
}

TEST(SettingsGroup, CopyToATargetInsideTheSourceCopiesTheSubtreeAsItStood)
{
    // The target lies in the second child, so the first child's copy is in the target before the
    // path down to it is copied.
    const Ptr source = Node("source", {{"k", "v"}});
    const Ptr one = Node("one");
    one->AddChild(Node("x"));
    source->AddChild(one, "first");
    const Ptr two = Node("two");
    source->AddChild(two);
    const Ptr target = Node("target", {{"old", "1"}});
    two->AddChild(target);
    target->AddChild(Node("own"));

    // The target lies under the source's second child "two", so copying "two" reaches the target
    // while the target is being filled.
    source->CopyTo(*target);

    EXPECT_EQ(target->GetId(), CSettingsGroup::Name("source"));
    EXPECT_EQ(target->EnumAttributes(), 1u);
    EXPECT_EQ(target->GetValue("k"), "v");
    // The target keeps its own child "own", followed by copies of "one" and "two".
    EXPECT_EQ(Names(*target), (std::vector<std::string>{"own", "one", "two"}));
    for (const CSettingsGroup* child = target->GetFirstChildRef(); child; child = child->GetNextSiblingRef())
        EXPECT_EQ(child->GetParent(), target.get());
    const CSettingsGroup& firstCopy = target->GetNamedChild("first");
    EXPECT_NE(&firstCopy, one.get());
    EXPECT_EQ(Names(firstCopy), (std::vector<std::string>{"x"}));
    // The copied path holds the target as it was: its old name, attributes and children only.
    const CSettingsGroup& copiedTarget = target->GetChild("two").GetChild("target");
    EXPECT_EQ(copiedTarget.GetValue("old"), "1");
    EXPECT_EQ(Names(copiedTarget), (std::vector<std::string>{"own"}));
    EXPECT_EQ(Names(*source), (std::vector<std::string>{"one", "two"}));
    // The source keeps its two children, and the target stays where it was, under "two".
    EXPECT_EQ(target->GetParent(), two.get());
}

namespace {

// For one attribute text, holds the value expected when read as int, as unsigned and as float, and
// whether each read is well formed, meaning it logs no line.
struct NumberCase {
    const char* text;
    int asInt;
    bool intOk;
    unsigned asUnsigned;
    bool unsignedOk;
    float asFloat;
    bool floatOk;
};

// Empty text reads as 0 for every type without a log line. Surrounding spaces, trailing letters,
// hex and a decimal comma fail for all three types. Decimals and exponents are floats only, and
// "-7" is not unsigned. "2147483648" is too large for int but fits unsigned, while "4294967296"
// fits only float.
const NumberCase kNumbers[] = {
    {"", 0, true, 0, true, 0.0f, true},
    {"12", 12, true, 12, true, 12.0f, true},
    {"-7", -7, true, 0, false, -7.0f, true},
    {"+5", 5, true, 5, true, 5.0f, true},
    {"12a", 0, false, 0, false, 0.0f, false},
    {" 12", 0, false, 0, false, 0.0f, false},
    {"12 ", 0, false, 0, false, 0.0f, false},
    {"1.5", 0, false, 0, false, 1.5f, true},
    {"-0.25", 0, false, 0, false, -0.25f, true},
    {"1e3", 0, false, 0, false, 1000.0f, true},
    {"2147483647", 2147483647, true, 2147483647u, true, 2147483647.0f, true},
    {"2147483648", 0, false, 2147483648u, true, 2147483648.0f, true},
    {"4294967296", 0, false, 0, false, 4294967296.0f, true},
    {"0x10", 0, false, 0, false, 0.0f, false},
    {"1,5", 0, false, 0, false, 0.0f, false},
    {"abc", 0, false, 0, false, 0.0f, false},
};

} // namespace

TEST(SettingsGroupValues, NumbersReadWholeAndMalformedOnesReadAsZeroWithALogLine)
{
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        zqtest::LogCapture log;
        const Ptr parent = Node("gui");
        const Ptr node = Node("button", {{"x", c.text}});
        parent->AddChild(node);

        EXPECT_EQ(node->GetValueAs<int>("x"), c.asInt);
        EXPECT_EQ(node->GetValueAs<unsigned>("x"), c.asUnsigned);
        EXPECT_FLOAT_EQ(node->GetValueAs<float>("x"), c.asFloat);

        const std::string text = log.Text();
        // The log line names the attribute, the node path joined from the parent's and node's
        // names ("gui/button") and the target type. Each failing type must log, and each
        // well-formed one must not.
        const std::string line = "attribute 'x' of node 'gui/button' is not ";
        EXPECT_EQ(text.find(line + "int:") != std::string::npos, !c.intOk) << text;
        EXPECT_EQ(text.find(line + "unsigned int:") != std::string::npos, !c.unsignedOk) << text;
        EXPECT_EQ(text.find(line + "float:") != std::string::npos, !c.floatOk) << text;
    }
}

// A setting the program saves is written with three decimals at most; read through AsSaved it holds
// what that text reads back as, and that value saves and reads back as itself, however many times.
TEST(SettingsGroupValues, AFloatAsSavedReadsBackAsItself)
{
    using zq::core::CSettingsValue;
    // Writes the float with FloatToText and parses it back with Parse. If parsing fails, the test
    // fails and -1 is returned.
    const auto readBack = [](float value) {
        float read = -1;
        EXPECT_TRUE(CSettingsValue::Parse(zq::misc::FloatToText(value).c_str(), read)) << value;
        return read;
    };
    const float max = std::numeric_limits<float>::max();
    const struct {
        float value;
        float saved;
    } cases[] = {
        {55.5002f, 55.5f},     {0.0004f, 0.0f},   {0.0005f, 0.001f},         {-2.718281828f, -2.718f},
        {8191.9996f, 8192.0f}, {1e-40f, 0.0f},    {-0.0f, -0.0f},            {1e30f, 1e30f},
        {max, max},            {-max, -max},      {123456.789f, 123456.789f},
    };
    for (const auto& c : cases) {
        const float saved = CSettingsValue::AsSaved(c.value);
        EXPECT_EQ(saved, c.saved) << c.value;
        // EXPECT_EQ treats -0 and +0 as equal, so the sign bit is compared on its own.
        EXPECT_EQ(std::signbit(saved), std::signbit(c.saved)) << c.value;
        EXPECT_EQ(readBack(saved), saved) << c.value;
    }
    // Every magnitude, both signs: the value a save's text reads back as is saved as that text's value.
    for (uint32_t bits = 0; bits < 0x7F800000u; bits += 65521) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            float value;
            const uint32_t pattern = bits | sign;
            std::memcpy(&value, &pattern, sizeof value);
            const float saved = CSettingsValue::AsSaved(value);
            ASSERT_EQ(saved, readBack(value)) << value;
            ASSERT_EQ(CSettingsValue::AsSaved(saved), saved) << value;
        }
    }
    // NaN stays NaN, and an infinity keeps both its value and its sign.
    EXPECT_TRUE(std::isnan(CSettingsValue::AsSaved(std::nanf(""))));
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(CSettingsValue::AsSaved(-infinity), -infinity);
}

// A missing attribute reads as if its text were empty: zero numbers, false, empty narrow and wide
// text, a zero vector and a colour with all four components 0.
TEST(SettingsGroupValues, MissingAttributesReadAsTheEmptyText)
{
    const Ptr node = Node("n");
    EXPECT_EQ(node->GetValueAs<int>("x"), 0);
    EXPECT_EQ(node->GetValueAs<unsigned>("x"), 0u);
    EXPECT_EQ(node->GetValueAs<float>("x"), 0.0f);
    EXPECT_FALSE(node->GetValueAs<bool>("x"));
    EXPECT_EQ(node->GetValueAs<std::string>("x"), "");
    EXPECT_EQ(node->GetValueAs<std::wstring>("x"), L"");
    EXPECT_EQ(node->GetValueAs<Vector<float>>("x"), Vector<float>(0, 0));
    EXPECT_EQ(node->GetValueAs<Color>("x"), Color(0, 0, 0, 0));
}

TEST(SettingsGroupValues, BoolIsTrueOnlyForTrue)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"true", true}, {"True", false}, {"TRUE", false}, {"1", false}, {"", false}, {"true ", false}};
    for (const auto& c : cases) {
        const Ptr node = Node("n", {{"v", c.text}});
        EXPECT_EQ(node->GetValueAs<bool>("v"), c.expected) << c.text;
    }
}

TEST(SettingsGroupValues, VectorsScanTwoNumbersAndMissingOnesStayZero)
{
    const struct {
        const char* text;
        Vector<float> expected;
    } cases[] = {
        {"3.5", {3.5f, 0}},        {"1 2", {1, 2}},      {" -1.5\t 2e1", {-1.5f, 20}}, {"", {0, 0}},
        {"x 5", {0, 0}},           {"4 y", {4, 0}},      {"7.25 -8 9", {7.25f, -8}},   {"+2 +3", {2, 3}},
        {"1.5,2", {1.5f, 0}},
    };
    for (const auto& c : cases) {
        const Ptr node = Node("n", {{"pos", c.text}});
        EXPECT_EQ(node->GetValueAs<Vector<float>>("pos"), c.expected) << c.text;
    }
}

TEST(SettingsGroupValues, Colours)
{
    const struct {
        const char* text;
        Color expected; // alpha, red, green, blue
    } cases[] = {
        {"#128 255 0 0", Color(128, 255, 0, 0)},
        {"#10", Color(10, 255, 255, 255)},
        {"#", Color(255, 255, 255, 255)},
        {"#1 2 3 4", Color(1, 2, 3, 4)},
        {"-1", Color(255, 255, 255, 255)},
        {"", Color(0, 0, 0, 0)},
        {"16711680", Color(0, 255, 0, 0)},
        {"-16777216", Color(255, 0, 0, 0)},
        {"-2147483648", Color(128, 0, 0, 0)},
        {"  42xyz", Color(0, 0, 0, 42)},
        {"4294967295", Color(127, 255, 255, 255)},
        {"-99999999999", Color(128, 0, 0, 0)},
        {"junk", Color(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const Ptr node = Node("n", {{"color", c.text}});
        const Color got = node->GetValueAs<Color>("color");
        EXPECT_EQ(got, c.expected) << c.text << " gave " << got.a << " " << got.r << " " << got.g << " " << got.b;
    }
}

TEST(SettingsGroupValues, TextsNarrowAndWide)
{
    // The value is UTF-8 text containing an accented letter and a character outside the Basic
    // Multilingual Plane.
    const Ptr node = Node("n", {{"title", "caf\xC3\xA9 \xF0\x9F\x8E\xB2"}});
    EXPECT_EQ(node->GetValueAs<std::string>("title"), "caf\xC3\xA9 \xF0\x9F\x8E\xB2");
    // The narrow read returns the bytes unchanged, while the wide read decodes them, including the
    // four-byte character.
    EXPECT_EQ(node->GetValueAs<std::wstring>("title"), L"caf\u00E9 \U0001F3B2");
    std::wstring wide = L"unchanged";
    // For a missing attribute, GetValue returns false and leaves the output untouched.
    EXPECT_FALSE(node->GetValue<std::wstring>("missing", wide));
    EXPECT_EQ(wide, L"unchanged");
    EXPECT_TRUE(node->GetValue<std::wstring>("title", wide));
    EXPECT_EQ(wide, L"caf\u00E9 \U0001F3B2");
}

TEST(SettingsGroupValues, ReadValueWritesOnlyWhenTheAttributeExists)
{
    zqtest::LogCapture log;
    const Ptr node = Node("n", {{"i", "-3"}, {"u", "7"}, {"f", "0.5"}, {"b", "true"}, {"v", "1 2"}, {"s", "text"},
                                {"bad", "9z"}});
    int i = 99;
    unsigned u = 99;
    float f = 99;
    bool b = false;
    Vector<float> v(9, 9);
    std::string s = "keep";
    Color c(1, 2, 3, 4);

    // A missing attribute makes ReadValue return false for every type and leaves each output with
    // its old value.
    EXPECT_FALSE(node->ReadValue("none", i));
    EXPECT_FALSE(node->ReadValue("none", u));
    EXPECT_FALSE(node->ReadValue("none", f));
    EXPECT_FALSE(node->ReadValue("none", b));
    EXPECT_FALSE(node->ReadValue("none", v));
    EXPECT_FALSE(node->ReadValue("none", s));
    EXPECT_FALSE(node->ReadValue("none", c));
    EXPECT_EQ(i, 99);
    EXPECT_EQ(u, 99u);
    EXPECT_EQ(f, 99.0f);
    EXPECT_FALSE(b);
    EXPECT_EQ(v, Vector<float>(9, 9));
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(c, Color(1, 2, 3, 4));

    EXPECT_TRUE(node->ReadValue("i", i));
    EXPECT_TRUE(node->ReadValue("u", u));
    EXPECT_TRUE(node->ReadValue("f", f));
    EXPECT_TRUE(node->ReadValue("b", b));
    EXPECT_TRUE(node->ReadValue("v", v));
    EXPECT_TRUE(node->ReadValue("s", s));
    EXPECT_EQ(i, -3);
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(f, 0.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(v, Vector<float>(1, 2));
    EXPECT_EQ(s, "text");

    // A malformed number that is there reads as 0, like GetValueAs.
    EXPECT_TRUE(node->ReadValue("bad", i));
    EXPECT_EQ(i, 0);
    EXPECT_NE(log.Text().find("attribute 'bad' of node 'n' is not int: '9z', read as 0"), std::string::npos);
}

TEST(SettingsGroupValues, ReadSettingToFixedString)
{
    zqtest::LogCapture log;
    const std::string longName(100, 'k');
    const Ptr node = Node("sound", {{"name", "click_01"}, {"long", longName.c_str()}});
    CSettingsGroup::Name out("old");
    // ReadSettingToFixedString copies the attribute's text into a fixed-size Name.
    zq::core::ReadSettingToFixedString(*node, "name", out);
    EXPECT_EQ(out, CSettingsGroup::Name("click_01"));
    // A missing attribute clears the Name instead of keeping "old".
    zq::core::ReadSettingToFixedString(*node, "missing", out);
    EXPECT_TRUE(out.empty());
    // A 100-character value is cut to the Name's 87-character limit, and the cut is logged.
    zq::core::ReadSettingToFixedString(*node, "long", out);
    EXPECT_EQ(out.length(), 87u);
    EXPECT_NE(log.Text().find("is cut to 87 characters"), std::string::npos);
}
