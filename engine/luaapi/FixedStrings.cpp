/*
 * Gives scripts the engine's fixed-capacity String<C, N> as nine classes, six of char and three of
 * wchar_t, each named by its character kind and capacity. FixedStringOps adapts the members for
 * the binder, and RegisterFixedString builds one class from them: two constructors, c_str, empty,
 * find, tostring, + and two forms of ==.
 */
#include "engine/luaapi/MiscDeclarations.h"

#include "engine/lua/binding/Binding.h"
#include "engine/misc/String.h"

#include <cstddef>

namespace zq::lua {

namespace {

using namespace mluabind;

// Each method takes the string as a const pointer first, the shape in which the binder calls
// methods.
template <typename C, std::size_t N>
struct FixedStringOps {
    using Str = String<C, N>;
    using P = const C*;

    static P CStr(const Str* s) { return s->c_str(); }
    static bool Empty(const Str* s) { return s->empty(); }
    // Not found, a nil text and a start past the end all answer the unsigned -1.
    static unsigned Find(const Str* s, P text, unsigned from) { return static_cast<unsigned>(s->find(text, from)); }
    // Operators served by functions get the object, then the operands as Lua passed them. A sum
    // longer than the capacity keeps what fits.
    static Str Add(const Str*, const Str& a, const Str& b)
    {
        // Copies a, so neither operand is changed, then appends b to the copy.
        Str sum = a;
        sum.Append(b);
        return sum;
    }
    // Equality against raw text, registered beside the self-to-self form.
    static bool EqualText(const Str*, const Str& a, P b) { return a == b; }
    static P ToString(const Str*, const Str& s) { return s.c_str(); }
};

template <typename C, std::size_t N>
CCl<String<C, N>>& RegisterFixedString(const char* luaName)
{
    using Ops = FixedStringOps<C, N>;
    using Str = String<C, N>;
    return MakeCCl<Str>(luaName)
        .template Constructor<>()
        .template Constructor<const C*>()
        .Method("c_str", &Ops::CStr)
        .Method("empty", &Ops::Empty)
        .Method("find", &Ops::Find)
        .Operator(OperatorToString, &Ops::ToString)
        .Operator(OperatorAdd, &Ops::Add)
        .template Operator<OperatorEq, ConstSelfTypeTag, ConstSelfTypeTag>()
        .Operator(OperatorEq, &Ops::EqualText);
}

} // namespace

void DeclareFixedStrings(NamespaceDeclaration* root)
{
    // StringA88 is String<char, 88>, the Name type taken by the audio calls in zq.core.
    root->AddClass(RegisterFixedString<char, 24>("StringA24"))
        .AddClass(RegisterFixedString<char, 32>("StringA32"))
        .AddClass(RegisterFixedString<char, 40>("StringA40"))
        .AddClass(RegisterFixedString<char, 56>("StringA56"))
        .AddClass(RegisterFixedString<char, 88>("StringA88"))
        .AddClass(RegisterFixedString<char, 120>("StringA120"))
        .AddClass(RegisterFixedString<wchar_t, 28>("StringW28"))
        .AddClass(RegisterFixedString<wchar_t, 60>("StringW60"))
        .AddClass(RegisterFixedString<wchar_t, 124>("StringW124"));
}

} // namespace zq::lua
