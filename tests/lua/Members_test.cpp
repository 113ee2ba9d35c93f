/*
 * Checks how the mluabind binding exposes native data members, properties and constants to Lua
 * scripts. SetUp registers Caption, Locked and Sprite in a gfx namespace, along with
 * namespace-level constants. Each test then runs scripts through the fixture's Run and Eval and
 * compares the returned text and the reports collected by TakeReports. Census records the births
 * and deaths of Caption and Sprite, so tests can count live objects and check the order of Caption
 * events. g_Current is repointed after registration, which shows that pointer constants keep the
 * value they had when registered.
 */
#include "tests/lua/BindingFixture.h"

#include "engine/misc/EnumRange.h"
#include "engine/misc/TextConvert.h"

#include <string>

namespace bindtest {
namespace {

using namespace mluabind;

// Built implicitly from a wide text.
class Caption {
public:
    // A null text gives an empty caption. The constructor is not explicit, so a Lua string
    // assigned to Sprite::caption can be turned into a Caption through it.
    Caption(const wchar_t* text) : m_Text(text ? text : L"")
    {
        Census::Born("Caption", this);
        // Only this constructor adds a '+' event, so the event list shows captions built from text
        // and not copies.
        Census::Events().push_back("+" + zq::misc::WideToAnsi(m_Text));
    }
    // Copies register a birth with Census but add no event.
    Caption(const Caption& other) : m_Text(other.m_Text) { Census::Born("Caption", this); }
    // Copies the text without any Census event, so assigning a converted temporary leaves only
    // that temporary's own '+' and '-' entries.
    Caption& operator=(const Caption&) = default;
    ~Caption()
    {
        // Every Caption logs '-' here, copies included.
        Census::Events().push_back("-" + zq::misc::WideToAnsi(m_Text));
        Census::Died("Caption", this);
    }
    // The pointer stays valid only until m_Text changes or the Caption is destroyed.
    const wchar_t* Text() const { return m_Text.c_str(); }

    std::wstring m_Text;
};

struct Locked {
    Locked& operator=(const Locked&) = delete;
    int value = 3;
};

// Assigning 9 to the layer member is rejected as no value of the enumeration, and the member keeps
// its old value.
enum Layer { Back = 1, Front = 7 };
constexpr zq::misc::EnumRange EnumRangeOf(Layer)
{
    return zq::misc::EnumRun(Back, Front);
}

// Holds one member of each kind the binding handles: numbers, bool, enum, const, class type,
// pointers to non-const and const, an implicitly built class and a non-assignable class. m_Hidden
// is reached only through the hidden property.
class Sprite {
public:
    Sprite() { Census::Born("Sprite", this); }
    ~Sprite() { Census::Died("Sprite", this); }

    // Gives scripts a const view of the same Sprite, through which reads work and assignments are
    // refused.
    const Sprite* ConstSelf() const { return this; }
    int GetHidden() const { return m_Hidden; }
    void SetHidden(int hidden) { m_Hidden = hidden; }

    int frame = 0;
    double alpha = 1;
    bool visible = true;
    Layer layer = Back;
    // Readable from Lua, but an assignment is refused with 'can't assign to a const variable'.
    const int limit = 9;
    // The first argument is the id and the second the side: c.frame .. c.shape.GetId() gives '05',
    // and s.shape.side reads 2.
    Square shape{5, 2};
    // Lua sees nil while this is null, and assigning nil sets it back to null.
    Square* target = nullptr;
    // Takes the result of Square's ConstSelf, which target refuses.
    const Square* watched = nullptr;
    // Built from L"none", which gives the first '+none' event of every Sprite.
    Caption caption{L"none"};
    Locked locked;
    int m_Hidden = 0;
};

// A free function used as a property getter, with the Sprite as its only parameter.
int Twice(const Sprite* sprite)
{
    return sprite->frame * 2;
}
void SetTwice(Sprite* sprite, int value)
{
    // Integer division drops an odd unit: twice = 10 sets frame to 5 and reads back 10, while 7
    // would read back 6.
    sprite->frame = value / 2;
}
// Bound without a setter, so layerName is read-only.
const char* LayerName(const Sprite* sprite)
{
    return sprite->layer == Front ? "front" : "back";
}
void SetShape(Sprite* sprite, const Square& square)
{
    // Copies the Square into shape; the script's Square object and shape stay separate objects.
    sprite->shape = square;
}

Locked g_First;
Locked g_Second;
// SetUp registers CURRENT and CONST_CURRENT from this pointer and then repoints it to g_Second.
// The constants must still lead to g_First, whose value is 1.
Locked* g_Current = &g_First;

class MembersTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Declarations are built and exported between BeginBinding and EndBinding on the fixture's
        // host.
        CHost::BeginBinding(m_Host.get());
        NamespaceDeclaration* root = MakeNamespaceDeclaration("gfx");
        // Member binds a field directly. Property binds a getter and an optional setter, which may
        // be methods, free functions or a captureless lambda turned into a function pointer by
        // unary plus. Constant is readable both from the class table and from instances.
        root->AddClass(MakeCCl<Caption>("Caption").Constructor<const wchar_t*>().Method("Text", &Caption::Text))
            .AddClass(MakeCCl<Locked>("Locked").Member("value", &Locked::value))
            .AddClass(MakeCCl<Sprite>("Sprite")
                          .Constructor<>()
                          .Method("ConstSelf", &Sprite::ConstSelf)
                          .Member("frame", &Sprite::frame)
                          .Member("alpha", &Sprite::alpha)
                          .Member("visible", &Sprite::visible)
                          .Member("layer", &Sprite::layer)
                          .Member("limit", &Sprite::limit)
                          .Member("shape", &Sprite::shape)
                          .Member("target", &Sprite::target)
                          .Member("watched", &Sprite::watched)
                          .Member("caption", &Sprite::caption)
                          .Member("locked", &Sprite::locked)
                          .Property("hidden", &Sprite::GetHidden, &Sprite::SetHidden)
                          .Property("twice", &Twice, &SetTwice)
                          .Property("layerName", &LayerName)
                          .Property("square", +[](const Sprite* s) -> const Square& { return s->shape; }, &SetShape)
                          .Constant("LIMIT", 9))
            .AddConstant(MakeConstant("FRONT", Front))
            .AddConstant(MakeConstant("HALF", 0.5))
            .AddConstant(MakeConstant("CURRENT", g_Current))
            .AddConstant(MakeConstant("CONST_CURRENT", static_cast<const Locked*>(g_Current)));
        m_Host->ExportDeclarations(root);
        CHost::EndBinding();
        // Reset on every SetUp, so the values 1 and 2 hold whatever earlier tests wrote.
        g_First.value = 1;
        g_Second.value = 2;
        // Later changes of the native variable do not reach Lua.
        g_Current = &g_Second;
    }
    void TearDown() override
    {
        BindingTest::TearDown();
        // Points back at g_First so the next SetUp registers the same object.
        g_Current = &g_First;
    }
};

TEST_F(MembersTest, MembersAreReadAndAssignedByTheirType)
{
    struct Case {
        const char* code;
        const char* result;
        const char* report;
    };
    // Numbers assigned to an int are truncated, so 2.7 gives 2, and 0 assigned to a bool reads
    // back false.
    const Case cases[] = {
        {"return s.frame .. s.alpha .. tostring(s.visible) .. s.layer .. s.limit", "01true19", ""},
        {"s.frame = 2.7 s.alpha = 0.25 s.visible = 0 s.layer = 7 return s.frame .. s.alpha .. tostring(s.visible) .. "
         "s.layer",
         "20.25false7", ""},
        // A bound class member is the member itself, not a copy.
        {"s.shape.SetId(8) s.shape.side = 4 return s.shape.GetId() .. s.shape.Side()", "84", ""},
        {"s.shape = zq.test.Square(3, 6) return s.shape.GetId() .. s.shape.side", "36", ""},
        // Pointer members: nil for null, the object itself otherwise.
        {"return tostring(s.target)", "nil", ""},
        {"sq = zq.test.Square(9, 9) s.target = sq s.target.SetId(1) return sq.GetId()", "1", ""},
        {"s.target = nil return tostring(s.target)", "nil", ""},
        {"s.frame = {} return s.frame", "2",
         "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
        // No value of the enumeration: the member keeps its value.
        {"s.layer = 9 return s.layer", "7",
         "argument 3 (bindtest::(anonymous namespace)::Layer) is 9: not a value of the enumeration"},
        {"s.limit = 1 return s.limit", "9", "MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n"},
        {"s.locked = s.locked return s.locked ~= nil", "true",
         "MemberClass::PerformNewIndexOperator: left value has no assign operator.\n"},
        // A pointer to a non-const object takes no const one.
        {"s.target = zq.test.Square(1, 1).ConstSelf() return tostring(s.target)", "nil",
         "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
        {"s.watched = zq.test.Square(1, 1).ConstSelf() return 'ok'", "ok", ""},
        {"s.watched = nil return tostring(s.watched)", "nil", ""},
    };
    // All cases share one Sprite and see the state the earlier ones left. The second case leaves
    // frame 2 and layer 7, and the rejected assignments later must keep those values.
    EXPECT_EQ(Run("s = gfx.Sprite()"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        // Each case must leave exactly its own report, so a case expecting none also shows the
        // previous case left nothing behind.
        EXPECT_EQ(TakeReports(), c.report);
    }
    // Clears the script variables so the Sprite and Squares can be collected before teardown.
    EXPECT_EQ(Run("s, sq = nil, nil"), "");
}

TEST_F(MembersTest, AConstObjectGivesConstMembersAndRefusesAssignment)
{
    // keep holds the Square that target points to, because target stores only a native pointer.
    EXPECT_EQ(Run("s = gfx.Sprite() s.target = zq.test.Square(1, 2) keep = s.target c = s.ConstSelf()"), "");
    struct Case {
        const char* code;
        const char* result;
        const char* report;
    };
    const Case cases[] = {
        // Reading works; the members read through a const object are const.
        {"return c.frame .. c.shape.GetId()", "05", ""},
        {"return c.shape.SetId(1)", "none",
         "Can't match method to call 'zq.test.Shape.SetId const', candidates are:\nSetId(int)\nParameters are:\n"
         "* number\nCaused by: no one can be used.\n"},
        {"return c.target.SetId(1)", "none",
         "Can't match method to call 'zq.test.Shape.SetId const', candidates are:\nSetId(int)\nParameters are:\n"
         "* number\nCaused by: no one can be used.\n"},
        {"c.frame = 3 return s.frame", "0",
         "MetaOperatorNewIndex: can't assign a value to a member 'frame' of a const object.\n"},
        {"c.hidden = 3 return s.hidden", "0",
         "MetaOperatorNewIndex: can't assign a value to a member 'hidden' of a const object.\n"},
        {"c.shape.side = 3 return s.shape.side", "2",
         "MetaOperatorNewIndex: can't assign a value to a member 'side' of a const object.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
    EXPECT_EQ(Run("s, keep, c = nil, nil, nil"), "");
}

TEST_F(MembersTest, AMemberReferenceKeepsItsObjectAlive)
{
    // Neither Sprite is held by any script variable; only the member references shape and caption
    // refer to them.
    EXPECT_EQ(Run("shape = gfx.Sprite().shape caption = gfx.Sprite().caption"), "");
    Collect();
    // Both Sprites survive collection because each member reference keeps its owner.
    EXPECT_EQ(Census::Alive("Sprite"), 2);
    EXPECT_EQ(Eval("return shape.GetId()"), "5");
    EXPECT_EQ(Run("shape = nil"), "");
    Collect();
    // Dropping shape frees its Sprite, while the one behind caption stays.
    EXPECT_EQ(Census::Alive("Sprite"), 1);
    EXPECT_EQ(Run("caption = nil"), "");
    Collect();
    EXPECT_EQ(Census::Alive("Sprite"), 0);
    // An object deleted by an explicit __gc call is not reached through its members either.
    EXPECT_EQ(Eval("local s = gfx.Sprite() local m = s.shape getmetatable(s).__gc(s) return m.GetId()"), "none");
    // After __gc deleted the Sprite, the member reference finds its owner gone and reports it
    // instead of reading through it, so Eval returns 'none'.
    EXPECT_EQ(TakeReports(), "GenericClass::LuaMethodCallProxieFunction: panic - the object of zq.test.Square is gone!\n");
    // Nor once a script cut the reference's tie to it (debug.setfenv) and it was collected: the freed
    // userdata is not read (the sanitizer build sees Lua's frees).
    EXPECT_EQ(Run("shape = gfx.Sprite().shape debug.setfenv(shape, {})"), "");
    Collect();
    // Lua frees a finalized userdata's memory only in the collection after the one that ran its
    // __gc.
    Collect();
    EXPECT_EQ(Census::Alive("Sprite"), 0);
    EXPECT_EQ(Eval("return shape.GetId()"), "none");
    EXPECT_EQ(TakeReports(),
              "GenericClass::LuaMethodCallProxieFunction: panic - the object of zq.test.Square is gone!\n");
    EXPECT_EQ(Run("shape = nil"), "");
}

TEST_F(MembersTest, AssigningATextToAWideMemberUsesATemporaryFreedByTheStatement)
{
    EXPECT_EQ(Run("s = gfx.Sprite()"), "");
    EXPECT_EQ(Census::Alive("Caption"), 1);
    // The string is converted to a temporary Caption, which is freed when the statement ends, so
    // one Caption stays alive.
    EXPECT_EQ(Run("s.caption = 'h\xc3\xa9llo'"), "");
    EXPECT_EQ(Census::Alive("Caption"), 1);
    // '+none' comes from the Sprite's own caption, the '+' and '-' entries for the new text come
    // from the temporary, and the copy into s.caption adds nothing.
    const std::vector<std::string> events = {"+none", "+h\xc3\xa9llo", "-h\xc3\xa9llo"};
    EXPECT_EQ(Census::Events(), events);
    EXPECT_EQ(Eval("return s.caption.Text()"), "h\xc3\xa9llo");
    EXPECT_EQ(TakeReports(), "");
    EXPECT_EQ(Run("s = nil"), "");
}

TEST_F(MembersTest, PropertiesCallTheirGetterAndSetter)
{
    EXPECT_EQ(Run("s = gfx.Sprite()"), "");
    struct Case {
        const char* code;
        const char* result;
        const char* report;
    };
    // The cases share s: hidden stays 4 and layer 7 for the failing setters, and the Square(4, 3)
    // set in the fourth case stays in shape.
    const Case cases[] = {
        {"s.hidden = 4 return s.hidden", "4", ""},
        {"s.twice = 10 return s.frame .. ' ' .. s.twice", "5 10", ""},
        {"s.layer = 7 return s.layerName", "front", ""},
        // A property of a class type.
        {"s.square = zq.test.Square(4, 3) return s.square.GetId() .. s.shape.side", "43", ""},
        {"s.layerName = 'back' return s.layerName", "front",
         "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n"},
        {"s.hidden = 'x' return s.hidden", "4",
         "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n"
         "* string\n"},
        {"s.square = 1 return s.square.GetId()", "4",
         "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n"
         "* number\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
    EXPECT_EQ(Run("s = nil"), "");
}

TEST_F(MembersTest, ConstantsAreTheValuesTakenAtRegistration)
{
    struct Case {
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"return gfx.FRONT .. ' ' .. gfx.HALF .. ' ' .. gfx.Sprite.LIMIT .. ' ' .. gfx.Sprite().LIMIT", "7 0.5 9 9"},
        // The pointer of the time of registration, not the variable's value now.
        {"return gfx.CURRENT.value", "1"},
        {"gfx.CONST_CURRENT.value = 5 return gfx.CURRENT.value", "1"},
        // Constants cannot be assigned.
        {"local s = gfx.Sprite() s.LIMIT = 1 return s.LIMIT", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
    }
    // Reports are checked once after all cases. The CONST_CURRENT write leaves the first line and
    // the instance LIMIT assignment the second, in case order.
    EXPECT_EQ(TakeReports(), "MetaOperatorNewIndex: can't assign a value to a member 'value' of a const object.\n"
                             "MetaOperatorIndex: error - unknown symbol LIMIT.\n");
}

} // namespace
} // namespace bindtest
