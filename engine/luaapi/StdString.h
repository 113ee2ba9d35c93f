#pragma once

#include "engine/luaapi/StdContainer.h"

#include <cstddef>
#include <string>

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
    using It = typename S::iterator;
    using CIt = typename S::const_iterator;
    using RIt = typename S::reverse_iterator;
    using CRIt = typename S::const_reverse_iterator;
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

    // append and assign share their forms.
    struct Append {
        static S& Run(S* s, P p, std::size_t n) { return s->append(Text(p), n); }
        static S& Run(S* s, const S& o, std::size_t pos, std::size_t n) { return s->append(o, pos, n); }
        static S& Run(S* s, std::size_t n, C c) { return s->append(n, c); }
    };
    struct Assign {
        static S& Run(S* s, P p, std::size_t n) { return s->assign(Text(p), n); }
        static S& Run(S* s, const S& o, std::size_t pos, std::size_t n) { return s->assign(o, pos, n); }
        static S& Run(S* s, std::size_t n, C c) { return s->assign(n, c); }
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
            if (IteratorAddress(last) != IteratorAddress(first) && !(first < last))
                throw std::out_of_range("the range ends before it starts");
            const S copy(first, last);
            Op::Run(s, copy, 0, S::npos);
        }
    };

    static C At(S* s, unsigned i) { return s->at(i); }
    static C ConstAt(const S* s, unsigned i) { return s->at(i); }
    static P CStr(const S* s) { return s->c_str(); }
    static unsigned Capacity(const S* s) { return Result(s->capacity()); }
    static unsigned Length(const S* s) { return Result(s->length()); }
    static unsigned MaxSize(const S*) { return kNpos - 1; }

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

    static S& InsertText(S* s, unsigned pos, P p) { return s->insert(pos, Text(p), Count(p, kNpos)); }
    static S& InsertTextN(S* s, unsigned pos, P p, unsigned n) { return s->insert(pos, Text(p), Count(p, n)); }
    static S& InsertString(S* s, unsigned pos, const S& o) { return s->insert(pos, o); }
    static S& InsertPart(S* s, unsigned pos, const S& o, unsigned pos2, unsigned n) { return s->insert(pos, o, pos2, Pos(n)); }
    static S& InsertFill(S* s, unsigned pos, unsigned n, C c) { return s->insert(pos, n, c); }
    static void InsertFillAt(S* s, It at, unsigned n, C c) { s->insert(IteratorIndex(*s, at, true), n, c); }
    static It InsertCharAt(S* s, It at, C c)
    {
        const std::size_t index = IteratorIndex(*s, at, true);
        s->insert(index, 1, c);
        return s->begin() + static_cast<std::ptrdiff_t>(index);
    }

    static void PushBack(S* s, C c) { s->push_back(c); }
    static S& ReplaceText(S* s, unsigned pos, unsigned n, P p) { return s->replace(pos, Pos(n), Text(p), Count(p, kNpos)); }
    static S& ReplaceString(S* s, unsigned pos, unsigned n, const S& o) { return s->replace(pos, Pos(n), o); }
    static S& ReplaceTextN(S* s, unsigned pos, unsigned n, P p, unsigned n2) { return s->replace(pos, Pos(n), Text(p), Count(p, n2)); }
    static S& ReplaceFill(S* s, unsigned pos, unsigned n, unsigned n2, C c) { return s->replace(pos, Pos(n), n2, c); }
    static void Reserve(S* s, unsigned n) { s->reserve(n); }
    static void Resize(S* s, unsigned n, C c) { s->resize(n, c); }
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

// Constructors from a character pointer, built by hand so that nil and a count longer than the
// text stay within the text.
template <typename S>
struct StdStringCreate {
    using Ops = StdStringOps<S>;
    using P = typename Ops::P;
    static void* FromText(mluabind::CHost*, lua_State* L, int first)
    {
        const P p = mluabind::ParamTraits<P>::Extract(L, first);
        return new S(Ops::Text(p), Ops::Count(p, Ops::kNpos));
    }
    static void* FromTextCount(mluabind::CHost*, lua_State* L, int first)
    {
        const P p = mluabind::ParamTraits<P>::Extract(L, first);
        const unsigned n = mluabind::ParamTraits<unsigned>::Extract(L, first + 1);
        return new S(Ops::Text(p), Ops::Count(p, n));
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
    cls.template Constructor<const S&, unsigned>()
        .template Constructor<const S&, unsigned, unsigned>()
        .template Constructor<unsigned, C>()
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
