#pragma once

#include "engine/luaapi/StdContainer.h"
#include "engine/misc/TextConvert.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace zq::lua {

// The script form of std::string and std::wstring. Every operation is the standard one of the same
// name; positions and counts are unsigned, and the unsigned -1 (npos) stands for the standard npos
// both ways. A nil text counts as empty, and a count never reads past the end of the text it goes
// with, so a script cannot make the string read outside its argument. Positions past the end are
// refused by the standard operations and reported to the script by the binding.
template <typename S>
struct StdStringOps {
    using C = typename S::value_type;
    using P = const C*;
    using It = typename StdIterators<S>::It;
    using CIt = typename StdIterators<S>::CIt;
    using RIt = typename StdIterators<S>::RIt;
    using CRIt = typename StdIterators<S>::CRIt;
    static constexpr unsigned kNpos = 0xFFFFFFFFu;

    static P Text(P p)
    {
        static const C empty[1] = {C()};
        return p ? p : empty;
    }
    // At most n characters of the text, stopping at its terminator.
    static std::size_t Count(P p, unsigned n)
    {
        p = Text(p);
        std::size_t length = 0;
        while (length < n && p[length] != C())
            ++length;
        return length;
    }
    static std::size_t Pos(unsigned n) { return n == kNpos ? S::npos : n; }
    static unsigned Result(std::size_t n) { return n == S::npos ? kNpos : static_cast<unsigned>(n); }

    // The characters o.substr(pos, n) would have; pos past the end is left to the operation.
    static std::size_t PartLength(const S& o, std::size_t pos, std::size_t n)
    {
        return pos > o.size() ? 0 : std::min(n, o.size() - pos);
    }

    // append and assign share their forms. Sizes are checked before anything is allocated.
    struct Append {
        static S& Run(S* s, P p, std::size_t n) { return CheckScriptGrowth(*s, n), s->append(Text(p), n); }
        static S& Run(S* s, const S& o, std::size_t pos, std::size_t n)
        {
            return CheckScriptGrowth(*s, PartLength(o, pos, n)), s->append(o, pos, n);
        }
        static S& Run(S* s, std::size_t n, C c) { return CheckScriptGrowth(*s, n), s->append(n, c); }
    };
    struct Assign {
        static S& Run(S* s, P p, std::size_t n) { return CheckScriptSize<S>(n), s->assign(Text(p), n); }
        static S& Run(S* s, const S& o, std::size_t pos, std::size_t n)
        {
            return CheckScriptSize<S>(PartLength(o, pos, n)), s->assign(o, pos, n);
        }
        static S& Run(S* s, std::size_t n, C c) { return CheckScriptSize<S>(n), s->assign(n, c); }
    };
    template <typename Op>
    struct Write {
        static S& Text1(S* s, P p) { return Op::Run(s, p, Count(p, kNpos)); }
        static S& TextN(S* s, P p, unsigned n) { return Op::Run(s, p, Count(p, n)); }
        static S& Part(S* s, const S& o, unsigned pos, unsigned n) { return Op::Run(s, o, pos, Pos(n)); }
        static S& Whole(S* s, const S& o) { return Op::Run(s, o, 0, S::npos); }
        static S& Fill(S* s, unsigned n, C c) { return Op::Run(s, n, c); }
        // The source range is copied first: it may be this string's own.
        template <typename SrcIt>
        static void Range(S* s, SrcIt first, SrcIt last)
        {
            const S copy = CopyRange(first, last);
            Op::Run(s, copy, 0, S::npos);
        }
    };

    static C At(S* s, unsigned i) { return s->at(i); }
    static C ConstAt(const S* s, unsigned i) { return s->at(i); }
    static P CStr(const S* s) { return s->c_str(); }
    static unsigned Capacity(const S* s) { return Result(s->capacity()); }
    static unsigned Length(const S* s) { return Result(s->length()); }
    // The largest size a script may ask for.
    static unsigned MaxSize(const S*) { return static_cast<unsigned>(MaxScriptElements<S>()); }

    static int Compare(const S* s, const S& o) { return s->compare(o); }
    static int ComparePart(const S* s, unsigned pos, unsigned n, const S& o) { return s->compare(pos, Pos(n), o); }
    static int CompareText(const S* s, P p) { return s->compare(Text(p)); }
    static int ComparePartText(const S* s, unsigned pos, unsigned n, P p) { return s->compare(pos, Pos(n), Text(p)); }

    static S& Erase(S* s, unsigned pos, unsigned n) { return s->erase(pos, Pos(n)); }

    // The find family: (P, position), (P, position, count), (const S&, position).
    enum Kind { First, FirstOf, FirstNotOf, LastOf, LastNotOf, Last };
    template <int K>
    static std::size_t Search(const S* s, P p, std::size_t pos, std::size_t n)
    {
        if constexpr (K == First)
            return s->find(p, pos, n);
        else if constexpr (K == FirstOf)
            return s->find_first_of(p, pos, n);
        else if constexpr (K == FirstNotOf)
            return s->find_first_not_of(p, pos, n);
        else if constexpr (K == LastOf)
            return s->find_last_of(p, pos, n);
        else if constexpr (K == LastNotOf)
            return s->find_last_not_of(p, pos, n);
        else
            return s->rfind(p, pos, n);
    }
    template <int K>
    struct Find {
        static unsigned Text1(const S* s, P p, unsigned pos) { return Result(Search<K>(s, Text(p), Pos(pos), Count(p, kNpos))); }
        static unsigned TextN(const S* s, P p, unsigned pos, unsigned n) { return Result(Search<K>(s, Text(p), Pos(pos), Count(p, n))); }
        static unsigned Other(const S* s, const S& o, unsigned pos) { return Result(Search<K>(s, o.data(), Pos(pos), o.size())); }
    };
    static unsigned RFindChar(const S* s, C c, unsigned pos) { return Result(s->rfind(c, Pos(pos))); }

    static S& InsertText(S* s, unsigned pos, P p)
    {
        const std::size_t n = Count(p, kNpos);
        return CheckScriptGrowth(*s, n), s->insert(pos, Text(p), n);
    }
    static S& InsertTextN(S* s, unsigned pos, P p, unsigned n)
    {
        const std::size_t count = Count(p, n);
        return CheckScriptGrowth(*s, count), s->insert(pos, Text(p), count);
    }
    static S& InsertString(S* s, unsigned pos, const S& o) { return CheckScriptGrowth(*s, o.size()), s->insert(pos, o); }
    static S& InsertPart(S* s, unsigned pos, const S& o, unsigned pos2, unsigned n)
    {
        return CheckScriptGrowth(*s, PartLength(o, pos2, Pos(n))), s->insert(pos, o, pos2, Pos(n));
    }
    static S& InsertFill(S* s, unsigned pos, unsigned n, C c) { return CheckScriptGrowth(*s, n), s->insert(pos, n, c); }
    static void InsertFillAt(S* s, It at, unsigned n, C c)
    {
        const std::size_t index = at.IndexIn(*s, true);
        CheckScriptGrowth(*s, n);
        s->insert(index, n, c);
    }
    static It InsertCharAt(S* s, It at, C c)
    {
        const std::size_t index = at.IndexIn(*s, true);
        CheckScriptGrowth(*s, 1);
        s->insert(index, 1, c);
        return It(s, index);
    }

    static void PushBack(S* s, C c) { CheckScriptGrowth(*s, 1), s->push_back(c); }
    static S& ReplaceText(S* s, unsigned pos, unsigned n, P p)
    {
        const std::size_t count = Count(p, kNpos);
        return CheckScriptGrowth(*s, count), s->replace(pos, Pos(n), Text(p), count);
    }
    static S& ReplaceString(S* s, unsigned pos, unsigned n, const S& o)
    {
        return CheckScriptGrowth(*s, o.size()), s->replace(pos, Pos(n), o);
    }
    static S& ReplaceTextN(S* s, unsigned pos, unsigned n, P p, unsigned n2)
    {
        const std::size_t count = Count(p, n2);
        return CheckScriptGrowth(*s, count), s->replace(pos, Pos(n), Text(p), count);
    }
    static S& ReplaceFill(S* s, unsigned pos, unsigned n, unsigned n2, C c)
    {
        return CheckScriptGrowth(*s, n2), s->replace(pos, Pos(n), n2, c);
    }
    static void Reserve(S* s, unsigned n) { CheckScriptSize<S>(n), s->reserve(n); }
    static void Resize(S* s, unsigned n, C c) { CheckScriptSize<S>(n), s->resize(n, c); }
    static S Substr(const S* s, unsigned pos, unsigned n) { return s->substr(pos, Pos(n)); }

    // Operators served by functions get the object, then the operands as Lua passed them.
    static S ConcatTextRight(const S*, const S& a, P b) { return a + Text(b); }
    static S ConcatTextLeft(const S*, P a, const S& b) { return Text(a) + b; }
    static bool EqualTextRight(const S*, const S& a, P b) { return a == Text(b); }
    static bool EqualTextLeft(const S*, P a, const S& b) { return Text(a) == b; }
    static P ToString(const S*, const S& s) { return s.c_str(); }
};

template <typename S, int K>
void AddFindFamily(mluabind::CCl<S>& cls, const char* name)
{
    using Find = typename StdStringOps<S>::template Find<K>;
    cls.Method(name, &Find::Text1).Method(name, &Find::TextN).Method(name, &Find::Other);
}

// Constructors from a text, built by hand: they take the Lua string whole (NUL characters and any
// length included), nil as empty, and a count longer than the text stops at its end; they also make
// the string a Lua string is converted to for a string parameter, so that nothing is cut. The
// (count, character) one checks its count first.
template <typename S>
struct StdStringCreate {
    using Ops = StdStringOps<S>;
    using P = typename Ops::P;
    static S WholeText(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TSTRING)
            return S();
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        CheckScriptSize<S>(length);
        if constexpr (std::is_same<typename Ops::C, char>::value)
            return S(text, length);
        else
            return zq::misc::AnsiToWide(std::string(text, length));
    }
    static void* FromText(mluabind::CHost*, lua_State* L, int first) { return new S(WholeText(L, first)); }
    static void* FromTextCount(mluabind::CHost*, lua_State* L, int first)
    {
        S text = WholeText(L, first);
        const unsigned n = mluabind::ParamTraits<unsigned>::Extract(L, first + 1);
        if (n < text.size())
            text.resize(n);
        return new S(std::move(text));
    }
    static void* FromFill(mluabind::CHost*, lua_State* L, int first)
    {
        const unsigned n = mluabind::ParamTraits<unsigned>::Extract(L, first);
        const typename Ops::C c = mluabind::ParamTraits<typename Ops::C>::Extract(L, first + 1);
        CheckScriptSize<S>(n);
        return new S(n, c);
    }
    template <typename... A>
    static void Add(mluabind::CCl<S>& cls, mluabind::CreatorFunction create)
    {
        using namespace mluabind;
        using Args = ArgList<A...>;
        cls.AddConstructor(NewBindingObject<ConstructorRecord>(typeid(S), &Args::Match, &Args::Signature, create,
                                                               KeepPolicy(GenericMethodPolicy()), false, Args::kCount));
    }
};

// The class of S (std.string or std.wstring) with its constructors, methods, operators and npos,
// the container operations and, in a namespace of the same name, its four iterator classes.
template <typename S>
void RegisterStdString(mluabind::NamespaceDeclaration* ns, const char* luaName)
{
    using namespace mluabind;
    using Ops = StdStringOps<S>;
    using C = typename Ops::C;
    using P = typename Ops::P;
    using Create = StdStringCreate<S>;
    using Append = typename Ops::template Write<typename Ops::Append>;
    using Assign = typename Ops::template Write<typename Ops::Assign>;
    using CS = ConstSelfTypeTag;

    CCl<S>& cls = MakeCCl<S>(luaName);
    RegisterStdContainer(cls);
    // The unsigned -1, as the find operations answer it.
    cls.AddStatic("npos", NewTrackedBindingObject<CCt<double>>("npos", static_cast<double>(Ops::kNpos)));
    Create::template Add<P>(cls, &Create::FromText);
    Create::template Add<P, unsigned>(cls, &Create::FromTextCount);
    Create::template Add<unsigned, C>(cls, &Create::FromFill);
    cls.template Constructor<const S&, unsigned>()
        .template Constructor<const S&, unsigned, unsigned>()
        .Method("append", &Append::Text1)
        .Method("append", &Append::TextN)
        .Method("append", &Append::Part)
        .Method("append", &Append::Whole)
        .Method("append", &Append::Fill)
        .Method("append", &Append::template Range<typename Ops::It>)
        .Method("append", &Append::template Range<typename Ops::CIt>)
        .Method("append", &Append::template Range<typename Ops::RIt>)
        .Method("append", &Append::template Range<typename Ops::CRIt>)
        .Method("assign", &Assign::Text1)
        .Method("assign", &Assign::TextN)
        .Method("assign", &Assign::Part)
        .Method("assign", &Assign::Whole)
        .Method("assign", &Assign::Fill)
        .Method("assign", &Assign::template Range<typename Ops::It>)
        .Method("assign", &Assign::template Range<typename Ops::CIt>)
        .Method("assign", &Assign::template Range<typename Ops::RIt>)
        .Method("assign", &Assign::template Range<typename Ops::CRIt>)
        .Method("at", &Ops::At)
        .Method("at", &Ops::ConstAt)
        .Method("c_str", &Ops::CStr)
        .Method("capacity", &Ops::Capacity)
        .Method("compare", &Ops::Compare)
        .Method("compare", &Ops::ComparePart)
        .Method("compare", &Ops::CompareText)
        .Method("compare", &Ops::ComparePartText)
        .Method("erase", &Ops::Erase)
        .Method("insert", &Ops::InsertText)
        .Method("insert", &Ops::InsertTextN)
        .Method("insert", &Ops::InsertString)
        .Method("insert", &Ops::InsertPart)
        .Method("insert", &Ops::InsertFill)
        .Method("insert", &Ops::InsertFillAt)
        .Method("insert", &Ops::InsertCharAt)
        .Method("length", &Ops::Length)
        .Method("max_size", &Ops::MaxSize)
        .Method("push_back", &Ops::PushBack)
        .Method("replace", &Ops::ReplaceText)
        .Method("replace", &Ops::ReplaceString)
        .Method("replace", &Ops::ReplaceTextN)
        .Method("replace", &Ops::ReplaceFill)
        .Method("reserve", &Ops::Reserve)
        .Method("resize", &Ops::Resize)
        .Method("rfind", &Ops::RFindChar)
        .Method("substr", &Ops::Substr)
        .template Operator<OperatorAdd, CS, CS>()
        .template Operator<OperatorConcat, CS, CS>()
        .Operator(OperatorConcat, &Ops::ConcatTextRight)
        .Operator(OperatorConcat, &Ops::ConcatTextLeft)
        .template Operator<OperatorEq, CS, CS>()
        .Operator(OperatorEq, &Ops::EqualTextRight)
        .Operator(OperatorEq, &Ops::EqualTextLeft)
        .Operator(OperatorToString, &Ops::ToString);
    AddFindFamily<S, Ops::First>(cls, "find");
    AddFindFamily<S, Ops::FirstOf>(cls, "find_first_of");
    AddFindFamily<S, Ops::FirstNotOf>(cls, "find_first_not_of");
    AddFindFamily<S, Ops::LastOf>(cls, "find_last_of");
    AddFindFamily<S, Ops::LastNotOf>(cls, "find_last_not_of");
    AddFindFamily<S, Ops::Last>(cls, "rfind");

    ns->AddClass(cls).AddNamespace(RegisterStdIterators<S>(luaName));
}

} // namespace zq::lua
