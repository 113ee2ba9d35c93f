#pragma once

#include "engine/lua/binding/Binding.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace zq::lua {

// The script vocabulary shared by the standard containers bound to Lua (strings, vectors): the
// container operations and the four iterator classes. Only contiguous containers are bound, which
// lets every iterator a script hands back be checked against its container before it is used.

// The element under an iterator of a contiguous container, as a pointer into its storage.
template <typename It>
auto IteratorAddress(const It& it)
{
    if constexpr (std::is_pointer<It>::value)
        return it;
    else
        return it.base();
}

// The position of an iterator inside c, end included; throws (reported to the script by the
// binding) for an iterator of another container or one that has gone past either end.
template <typename C, typename It>
std::size_t IteratorIndex(const C& c, const It& it, bool allowEnd)
{
    using Element = typename C::value_type;
    const Element* first = c.data();
    const Element* last = first + c.size();
    const Element* p = IteratorAddress(it);
    const std::less<const Element*> less;
    if (less(p, first) || less(last, p) || (!allowEnd && p == last))
        throw std::out_of_range("the iterator does not point into this container");
    return static_cast<std::size_t>(p - first);
}

template <typename C, typename It>
std::size_t ReverseIteratorIndex(const C& c, const std::reverse_iterator<It>& it, bool allowEnd)
{
    // A reverse iterator at position i stands on the element before its base.
    const std::size_t base = IteratorIndex(c, it.base(), true);
    if (base == 0 && !allowEnd)
        throw std::out_of_range("the iterator does not point into this container");
    return base;
}

template <typename It>
struct StdIteratorOps {
    using Value = typename std::iterator_traits<It>::value_type;
    static Value Get(const It* it) { return **it; }
    static void Set(It* it, Value value) { **it = value; }
};

// One iterator class: the property "value" (read-only for the const kinds), it + n, it - n, and
// the comparisons ==, < and <=.
template <typename It, bool Writable>
mluabind::CCl<It>& RegisterStdIterator(const char* luaName)
{
    using namespace mluabind;
    using S = ConstSelfTypeTag;
    using Ops = StdIteratorOps<It>;
    CCl<It>& cls = MakeCCl<It>(luaName)
                       .template Operator<OperatorAdd, S, int>()
                       .template Operator<OperatorSub, S, int>()
                       .template Operator<OperatorEq, S, S>()
                       .template Operator<OperatorLt, S, S>()
                       .template Operator<OperatorLe, S, S>();
    if constexpr (Writable)
        cls.Property("value", &Ops::Get, &Ops::Set);
    else
        cls.Property("value", &Ops::Get);
    return cls;
}

// The namespace named after the container class that holds its four iterator classes.
template <typename C>
mluabind::NamespaceDeclaration* RegisterStdIterators(const char* containerName)
{
    mluabind::NamespaceDeclaration* ns = mluabind::MakeNamespaceDeclaration(containerName);
    ns->AddClass(RegisterStdIterator<typename C::iterator, true>("iterator"))
        .AddClass(RegisterStdIterator<typename C::const_iterator, false>("const_iterator"))
        .AddClass(RegisterStdIterator<typename C::reverse_iterator, true>("reverse_iterator"))
        .AddClass(RegisterStdIterator<typename C::const_reverse_iterator, false>("const_reverse_iterator"));
    return ns;
}

template <typename C>
struct StdContainerOps {
    using It = typename C::iterator;
    using CIt = typename C::const_iterator;
    using RIt = typename C::reverse_iterator;
    using CRIt = typename C::const_reverse_iterator;

    static It Begin(C* c) { return c->begin(); }
    static CIt CBegin(const C* c) { return c->begin(); }
    static It End(C* c) { return c->end(); }
    static CIt CEnd(const C* c) { return c->end(); }
    static RIt RBegin(C* c) { return c->rbegin(); }
    static CRIt CRBegin(const C* c) { return c->rbegin(); }
    static RIt REnd(C* c) { return c->rend(); }
    static CRIt CREnd(const C* c) { return c->rend(); }

    static void Clear(C* c) { c->clear(); }
    static bool Empty(const C* c) { return c->empty(); }
    static unsigned Size(const C* c) { return static_cast<unsigned>(c->size()); }
    static void Swap(C* c, C& other) { c->swap(other); }

    static It EraseAt(C* c, It at)
    {
        return c->begin() + static_cast<std::ptrdiff_t>(EraseRange(c, IteratorIndex(*c, at, false), 1));
    }
    static It EraseFromTo(C* c, It first, It last)
    {
        const std::size_t from = IteratorIndex(*c, first, true);
        const std::size_t to = IteratorIndex(*c, last, true);
        if (to < from)
            throw std::out_of_range("the range ends before it starts");
        return c->begin() + static_cast<std::ptrdiff_t>(EraseRange(c, from, to - from));
    }
    static std::size_t EraseRange(C* c, std::size_t from, std::size_t count)
    {
        c->erase(c->begin() + static_cast<std::ptrdiff_t>(from), c->begin() + static_cast<std::ptrdiff_t>(from + count));
        return from;
    }

    // The source range is copied first, so it may come from this container too.
    template <typename SrcIt>
    static void InsertRange(C* c, It at, SrcIt first, SrcIt last)
    {
        const std::size_t index = IteratorIndex(*c, at, true);
        if (IteratorAddress(last) != IteratorAddress(first) && !(first < last))
            throw std::out_of_range("the range ends before it starts");
        const C copy(first, last);
        c->insert(c->begin() + static_cast<std::ptrdiff_t>(index), copy.begin(), copy.end());
    }
};

// The operations every container class has: the constructors () and (copy), clear, empty, size,
// swap, erase (iterator) and erase (first, last), insert (position, first, last) for each source
// iterator kind, and begin, _end, rbegin and rend with their const twins.
template <typename C>
mluabind::CCl<C>& RegisterStdContainer(mluabind::CCl<C>& cls)
{
    using Ops = StdContainerOps<C>;
    return cls.template Constructor<>()
        .template Constructor<const C&>()
        .Method("clear", &Ops::Clear)
        .Method("empty", &Ops::Empty)
        .Method("size", &Ops::Size)
        .Method("swap", &Ops::Swap)
        .Method("erase", &Ops::EraseAt)
        .Method("erase", &Ops::EraseFromTo)
        .Method("insert", &Ops::template InsertRange<typename Ops::It>)
        .Method("insert", &Ops::template InsertRange<typename Ops::CIt>)
        .Method("insert", &Ops::template InsertRange<typename Ops::RIt>)
        .Method("insert", &Ops::template InsertRange<typename Ops::CRIt>)
        .Method("begin", &Ops::Begin)
        .Method("begin", &Ops::CBegin)
        .Method("_end", &Ops::End)
        .Method("_end", &Ops::CEnd)
        .Method("rbegin", &Ops::RBegin)
        .Method("rbegin", &Ops::CRBegin)
        .Method("rend", &Ops::REnd)
        .Method("rend", &Ops::CREnd);
}

} // namespace zq::lua
