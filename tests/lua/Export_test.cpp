#include "tests/lua/BindingFixture.h"

#include "engine/lua/binding/SmallString.h"

namespace bindtest {

// Joins for the concatenation operators of a class bound again (found beside Name by its type).
std::string operator+(const Name& name, const char* text)
{
    return name.Text() + std::string(text);
}
std::string operator+(const char* text, const Name& name)
{
    return text + std::string(name.Text());
}

namespace {

using namespace mluabind;

int Foo()
{
    return 1;
}
int Bar()
{
    return 2;
}

// A second overload of Name's Text, bound as a method.
std::string ExportTestTextTimes(const Name* name, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += name->Text();
    return text;
}

// The Square part sits after another base, so conversions must adjust the pointer.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 77;
};
struct Cube : Tagged, Square {
    Cube() : Square(8, 3) {}
    int Depth() const { return 4; }
};

class ExportTest : public BindingTest {
protected:
    // Runs one registration on the host.
    template <typename Build>
    void Register(Build build)
    {
        CHost::BeginBinding(m_Host.get());
        build();
        CHost::EndBinding();
    }
};

TEST_F(ExportTest, NamespacesBecomeTablesAndItemsGetTheirFullNames)
{
    Register([&] {
        NamespaceDeclaration* gui = MakeNamespaceDeclaration("gui");
        gui->AddClass(MakeCCl<Name>("CWidget").Constructor<const char*>().Method("Text", &Name::Text)).AddFunction(MakeFunctionClass("Foo", &Foo));
        NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
        root->AddNamespace(gui);
        m_Host->ExportDeclarations(root);
    });
    EXPECT_EQ(Eval("return zq.gui.CWidget.__MLUABIND_LUANAMESPACEDESCRIPTIONTAG"), "zq.gui.CWidget");
    lua_State* L = m_Host->GetLuaState();
    EXPECT_EQ(Run("closure = zq.gui.Foo"), "");
    lua_getglobal(L, "closure");
    ASSERT_NE(lua_getupvalue(L, -1, 1), nullptr);
    EXPECT_STREQ(lua_tostring(L, -1), "zq.gui.Foo");
    lua_pop(L, 2);
    EXPECT_EQ(Eval("return zq.gui.Foo() + zq.gui.CWidget('w').Text():len()"), "2");
    // The earlier registration's namespaces are still there.
    EXPECT_EQ(Eval("return zq.test.ANSWER"), "42");
    EXPECT_NE(m_Host->FindClassByLuaName("zq.gui.CWidget"), nullptr);
    EXPECT_EQ(m_Host->FindClassByLuaName("CWidget"), nullptr);
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(ExportTest, PathPartsThatAreNotTablesAreReplaced)
{
    EXPECT_EQ(Run("other = 5 deep = {ns = 'text'}"), "");
    Register([&] {
        NamespaceDeclaration* root = MakeNamespaceDeclaration("");
        root->AddFunction(MakeFunctionClass("other.Foo", &Foo)).AddFunction(MakeFunctionClass("deep.ns.Bar", &Bar));
        m_Host->ExportDeclarations(root);
    });
    EXPECT_EQ(Eval("return other.Foo() + deep.ns.Bar()"), "3");
}

TEST_F(ExportTest, LaterItemsOfTheSameNameReplaceOrShareTables)
{
    Register([&] {
        NamespaceDeclaration* inner = MakeNamespaceDeclaration("Shared");
        inner->AddFunction(MakeFunctionClass("Inner", &Foo));
        NamespaceDeclaration* root = MakeNamespaceDeclaration("ns");
        // A class and a namespace of one full name share the table.
        root->AddClass(MakeCCl<Name>("Shared").Constructor<const char*>().Method("Text", &Name::Text)).AddNamespace(inner);
        // Within one declaration functions come after classes and constants after functions.
        root->AddClass(MakeCCl<Box>("Replaced"))
            .AddFunction(MakeFunctionClass("Replaced", &Foo))
            .AddFunction(MakeFunctionClass("Twice", &Foo))
            .AddConstant(MakeConstant("Twice", 5));
        m_Host->ExportDeclarations(root);
    });
    EXPECT_EQ(Eval("return ns.Shared.Inner() .. ns.Shared('x').Text() .. ns.Shared.__MLUABIND_LUANAMESPACEDESCRIPTIONTAG"),
              "1xns.Shared");
    EXPECT_EQ(Eval("return type(ns.Replaced) .. ns.Twice"), "function5");
    EXPECT_NE(m_Host->FindClassByLuaName("ns.Replaced"), nullptr);

    // A second class under an existing name reuses its table; without constructors the first's
    // constructor entry stays. Functions of one name from several registrations are overloads.
    Register([&] {
        NamespaceDeclaration* root = MakeNamespaceDeclaration("ns");
        root->AddClass(MakeCCl<Unbound>("Shared")).AddFunction(MakeFunctionClass("Replaced", &Bar));
        m_Host->ExportDeclarations(root);
    });
    EXPECT_EQ(Eval("return ns.Shared.Inner() .. ns.Shared('y').Text()"), "1y");
    EXPECT_EQ(Eval("return ns.Replaced()"), "none");
    EXPECT_NE(TakeReports().find("Caused by: ambiguity."), std::string::npos);
}

// A class bound again under its name and type keeps what it had: the second registration only adds
// what the first lacked, whichever of the two is the smaller, and objects made before or after see
// the whole class.
TEST_F(ExportTest, AClassBoundAgainKeepsItsWholeSet)
{
    auto whole = []() -> CCl<Name>& {
        return MakeCCl<Name>("Named").Constructor<const char*>().Method("Text", &Name::Text).Constant("KIND", 1);
    };
    auto smaller = []() -> CCl<Name>& { return MakeCCl<Name>("Named").Constant("KIND", 2).Constant("EXTRA", 3); };
    struct Case {
        const char* space;
        bool wholeFirst;
        const char* result;
    };
    for (const Case& c : {Case{"ns", true, "ab131"}, Case{"nt", false, "-b232"}}) {
        SCOPED_TRACE(c.space);
        const std::string named = std::string(c.space) + ".Named";
        Register([&] {
            NamespaceDeclaration* root = MakeNamespaceDeclaration(c.space);
            root->AddClass(c.wholeFirst ? whole() : smaller());
            m_Host->ExportDeclarations(root);
        });
        EXPECT_EQ(Run("before = pcall(" + named + ", 'a') and " + named + "('a') or nil"), "");
        Register([&] {
            NamespaceDeclaration* root = MakeNamespaceDeclaration(c.space);
            root->AddClass(c.wholeFirst ? smaller() : whole());
            m_Host->ExportDeclarations(root);
        });
        EXPECT_EQ(Eval("local after = " + named + "('b') return (before and before.Text() or '-') .. after.Text() .. " +
                       named + ".KIND .. " + named + ".EXTRA .. after.KIND"),
                  c.result);
        EXPECT_EQ(TakeReports(), "");
    }
}

// Every overload of a method or operator the record lacks is taken, not only the first of each.
TEST_F(ExportTest, AClassBoundAgainTakesEveryOverloadItLacks)
{
    Register([&] {
        NamespaceDeclaration* root = MakeNamespaceDeclaration("nu");
        root->AddClass(MakeCCl<Name>("Named").Constant("KIND", 2));
        m_Host->ExportDeclarations(root);
    });
    Register([&] {
        NamespaceDeclaration* root = MakeNamespaceDeclaration("nu");
        root->AddClass(MakeCCl<Name>("Named")
                           .Constructor<const char*>()
                           .Method("Text", &Name::Text)
                           .Method("Text", &ExportTestTextTimes)
                           .Operator<OperatorConcat, ConstSelfTypeTag, const char*>()
                           .Operator<OperatorConcat, const char*, ConstSelfTypeTag>());
        m_Host->ExportDeclarations(root);
    });
    EXPECT_EQ(Eval("local n = nu.Named('ab') return n.Text() .. '|' .. n.Text(3).c_str() .. '|' .. (n .. 'x').c_str() .. '|' .. "
                   "('x' .. n).c_str() .. '|' .. nu.Named.KIND"),
              "ab|ababab|abx|xab|2");
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(ExportTest, ConversionPathsReachEveryAncestorAndAdjustPointers)
{
    Register([&] {
        NamespaceDeclaration* root = MakeNamespaceDeclaration("geo");
        root->AddClass(MakeCCl<Cube>("Cube").Base<Square>().Constructor<>().Method("Depth", &Cube::Depth));
        m_Host->ExportDeclarations(root);
    });
    GenericClass* cube = m_Host->FindClassByTypeName(typeid(Cube).name());
    ASSERT_NE(cube, nullptr);
    const std::vector<GenericClass*>* path = cube->GetConversionPath(typeid(Shape));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->size(), 2u);
    EXPECT_EQ((*path)[0]->GetFullName().View(), "zq.test.Square");
    EXPECT_EQ((*path)[1], cube);

    Cube object;
    void* asShape = cube->UpCastTo(m_Host.get(), typeid(Shape), &object);
    EXPECT_EQ(asShape, static_cast<Shape*>(&object));
    GenericClass* shape = m_Host->FindClassByTypeName(typeid(Shape).name());
    EXPECT_EQ(shape->CastTo(m_Host.get(), typeid(Cube), asShape), &object);
    Shape plain;
    EXPECT_EQ(shape->CastTo(m_Host.get(), typeid(Cube), &plain), nullptr);

    // Methods two levels up and parameters of an ancestor's type see the right subobject.
    EXPECT_EQ(Eval("local c = geo.Cube() return c.GetId() * 100 + c.Side() * 10 + c.Depth()"), "834");
    EXPECT_EQ(Eval("return zq.test.ShapeId(geo.Cube()) .. zq.test.PickMutable(geo.Cube())"), "8mutable square");
    EXPECT_EQ(TakeReports(), "");
    // Every ancestor costs the same: two of them make a tie.
    EXPECT_EQ(Eval("return zq.test.Pick(geo.Cube())"), "none");
    EXPECT_NE(TakeReports().find("Caused by: ambiguity."), std::string::npos);
}

TEST_F(ExportTest, ABaseExportedLaterGivesOnlyItself)
{
    struct Late : Square {};
    struct Early : Late {};
    Register([&] {
        NamespaceDeclaration* root = MakeNamespaceDeclaration("late");
        root->AddClass(MakeCCl<Early>("Early").Base<Late>().Constructor<>());
        m_Host->ExportDeclarations(root);
    });
    // Asked once for the paths and once for the constants, reported each time.
    const std::string missing = "ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for "
                                "bindtest::(anonymous namespace)::ExportTest_ABaseExportedLaterGivesOnlyItself_Test::"
                                "TestBody()::Late!\n";
    EXPECT_EQ(TakeReports(), missing + missing);
    Register([&] {
        NamespaceDeclaration* root = MakeNamespaceDeclaration("late");
        root->AddClass(MakeCCl<Late>("Late").Base<Square>());
        m_Host->ExportDeclarations(root);
    });
    GenericClass* early = m_Host->FindClassByTypeName(typeid(Early).name());
    EXPECT_TRUE(early->IsConvertibleTo(m_Host.get(), typeid(Late)));
    EXPECT_FALSE(early->IsConvertibleTo(m_Host.get(), typeid(Square)));
    // Lookups still descend: the base record is found now.
    EXPECT_EQ(Eval("return late.Early().Side()"), "1");
}

TEST_F(ExportTest, BindingPhasesNest)
{
    RecordingHost other;
    CHost::BeginBinding(m_Host.get());
    CHost::BeginBinding(&other);
    EXPECT_EQ(CHost::GetBindingHost(), &other);
    CHost::EndBinding();
    EXPECT_EQ(CHost::GetBindingHost(), m_Host.get());
    CHost::EndBinding();
    EXPECT_EQ(CHost::GetBindingHost(), nullptr);
}

TEST(SmallStringTest, OrdersShorterFirstAndKeepsLongTexts)
{
    const std::string longText(40, 'x');
    SmallString a("zz"), b("aaa"), c(longText.c_str());
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(SmallString("\xff") < SmallString("\x01\x01"));
    EXPECT_TRUE(SmallString("a\x01") < SmallString("a\xff"));
    SmallString copy(c);
    copy += ".end";
    EXPECT_EQ(copy.View(), longText + ".end");
    EXPECT_EQ(c.View(), longText);
    copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_TRUE(SmallString().empty());
}

} // namespace
} // namespace bindtest
