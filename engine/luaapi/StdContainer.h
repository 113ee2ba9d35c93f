#pragma once

#include "engine/lua/binding/Binding.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace zq::lua {

// The script vocabulary shared by the standard containers bound to Lua (strings, vectors): the
// container operations and the four iterator classes. Scripts hold iterators as a container and a
// position in it, checked at every use: an iterator that left its container, or whose container
// shrank under it, answers an error instead of reaching outside the elements. Its userdata keeps the
// container's alive (the binding ties iterator results to the object they were made from).
// Failures throw; the binding reports them to the script.

// Sizes a script chooses (counts, reserve, resize) are refused beyond this many bytes of elements:
// an allocation the machine cannot give must be an error, not the end of the process.
constexpr std::size_t kMaxScriptContainerBytes = std::size_t(1) << 28;

template <typename C>
constexpr std::size_t MaxScriptElements()
{
    return kMaxScriptContainerBytes / sizeof(typename C::value_type);
}

// Refuses a container size beyond the limit before anything is allocated.
template <typename C>
void CheckScriptSize(std::size_t size)
{
    if (size > MaxScriptElements<C>())
        throw std::length_error("the size asked for is too large");
}

// size + n elements, refused beyond the limit.
template <typename C>
void CheckScriptGrowth(const C& c, std::size_t n)
{
    if (n > MaxScriptElements<C>() || c.size() + n > MaxScriptElements<C>())
        throw std::length_error("the size asked for is too large");
}

// An iterator of a script: forward positions are element indices, reverse ones the index just past
// their element (as std::reverse_iterator's base).
template <typename C, bool Const, bool Reverse>
struct StdIterator {
    using Container = C;
    using Value = typename C::value_type;
    static constexpr bool kRefersToContainer = true;

    C* container = nullptr;
    std::size_t position = 0;

    StdIterator() = default;
    StdIterator(const C* c, std::size_t p) : container(const_cast<C*>(c)), position(p) {}

    // The position, refused once it lies outside the container (which may have shrunk).
    std::size_t Position() const
    {
        if (!container || position > container->size())
            throw std::out_of_range("the iterator does not point into this container");
        return position;
    }
    // The index of the element the iterator is at.
    std::size_t Element() const
    {
        const std::size_t size = container ? container->size() : 0;
        if (!container || (Reverse ? position == 0 || position > size : position >= size))
            throw std::out_of_range("the iterator is not at an element");
        return Reverse ? position - 1 : position;
    }
    // The index in c of the position, for operations of c.
    std::size_t IndexIn(const C& c, bool allowEnd) const
    {
        if (container != &c)
            throw std::out_of_range("the iterator does not point into this container");
        const std::size_t p = Position();
        if (!allowEnd && (Reverse ? p == 0 : p == c.size()))
            throw std::out_of_range("the iterator does not point into this container");
        return p;
    }

    // Each step in iteration order.
    StdIterator operator+(int n) const { return Moved(Reverse ? -static_cast<int64_t>(n) : n); }
    StdIterator operator-(int n) const { return Moved(Reverse ? n : -static_cast<int64_t>(n)); }
    StdIterator Moved(int64_t delta) const
    {
        const int64_t moved = static_cast<int64_t>(Position()) + delta;
        if (moved < 0 || moved > static_cast<int64_t>(container->size()))
            throw std::out_of_range("the iterator would leave its container");
        return StdIterator(container, static_cast<std::size_t>(moved));
    }

    bool operator==(const StdIterator& o) const { return container == o.container && position == o.position; }
    bool operator<(const StdIterator& o) const { return Reverse ? Order(o) > 0 : Order(o) < 0; }
    bool operator<=(const StdIterator& o) const { return Reverse ? Order(o) >= 0 : Order(o) <= 0; }
    int Order(const StdIterator& o) const
    {
        if (container != o.container)
            throw std::out_of_range("the iterators belong to different containers");
        return position < o.position ? -1 : position > o.position ? 1 : 0;
    }
};

// The elements from first to last (in iteration order) as a new container, checked to be one range
// of one container.
template <typename C, bool Const, bool Reverse>
C CopyRange(const StdIterator<C, Const, Reverse>& first, const StdIterator<C, Const, Reverse>& last)
{
    if (first.container != last.container)
        throw std::out_of_range("the range's ends belong to different containers");
    const std::size_t from = first.Position();
    const std::size_t to = last.Position();
    if (Reverse ? to > from : to < from)
        throw std::out_of_range("the range ends before it starts");
    const C& c = *first.container;
    using Offset = typename C::difference_type;
    if constexpr (Reverse)
        return C(std::make_reverse_iterator(c.begin() + static_cast<Offset>(from)),
                 std::make_reverse_iterator(c.begin() + static_cast<Offset>(to)));
    else
        return C(c.begin() + static_cast<Offset>(from), c.begin() + static_cast<Offset>(to));
}

// How an element reaches scripts and comes back from them: as itself, except that a counted pointer
// is its object (nil for none), as a plain pointer would be. A container may so keep its objects
// alive while scripts see the objects, not pointer objects.
template <typename V>
struct ScriptElement {
    using Type = V;
    static const V& Out(const V& value) { return value; }
};
template <typename T>
struct ScriptElement<boost::intrusive_ptr<T>> {
    using Type = T*;
    static T* Out(const boost::intrusive_ptr<T>& value) { return value.get(); }
};

template <typename It>
struct StdIteratorOps {
    using Element = ScriptElement<typename It::Value>;
    using Value = typename Element::Type;
    static Value Get(const It* it) { return Element::Out((*it->container)[it->Element()]); }
    static void Set(It* it, Value value) { (*it->container)[it->Element()] = value; }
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

// The four iterator kinds of C.
template <typename C>
struct StdIterators {
    using It = StdIterator<C, false, false>;
    using CIt = StdIterator<C, true, false>;
    using RIt = StdIterator<C, false, true>;
    using CRIt = StdIterator<C, true, true>;
};

// The namespace named after the container class that holds its four iterator classes.
template <typename C>
mluabind::NamespaceDeclaration* RegisterStdIterators(const char* containerName)
{
    using Its = StdIterators<C>;
    mluabind::NamespaceDeclaration* ns = mluabind::MakeNamespaceDeclaration(containerName);
    ns->AddClass(RegisterStdIterator<typename Its::It, true>("iterator"))
        .AddClass(RegisterStdIterator<typename Its::CIt, false>("const_iterator"))
        .AddClass(RegisterStdIterator<typename Its::RIt, true>("reverse_iterator"))
        .AddClass(RegisterStdIterator<typename Its::CRIt, false>("const_reverse_iterator"));
    return ns;
}

template <typename C>
struct StdContainerOps {
    using It = typename StdIterators<C>::It;
    using CIt = typename StdIterators<C>::CIt;
    using RIt = typename StdIterators<C>::RIt;
    using CRIt = typename StdIterators<C>::CRIt;

    static It Begin(C* c) { return It(c, 0); }
    static CIt CBegin(const C* c) { return CIt(c, 0); }
    static It End(C* c) { return It(c, c->size()); }
    static CIt CEnd(const C* c) { return CIt(c, c->size()); }
    static RIt RBegin(C* c) { return RIt(c, c->size()); }
    static CRIt CRBegin(const C* c) { return CRIt(c, c->size()); }
    static RIt REnd(C* c) { return RIt(c, 0); }
    static CRIt CREnd(const C* c) { return CRIt(c, 0); }

    static void Clear(C* c) { c->clear(); }
    static bool Empty(const C* c) { return c->empty(); }
    static unsigned Size(const C* c) { return static_cast<unsigned>(c->size()); }
    static void Swap(C* c, C& other) { c->swap(other); }

    static It EraseAt(C* c, It at) { return It(c, EraseRange(c, at.IndexIn(*c, false), 1)); }
    static It EraseFromTo(C* c, It first, It last)
    {
        const std::size_t from = first.IndexIn(*c, true);
        const std::size_t to = last.IndexIn(*c, true);
        if (to < from)
            throw std::out_of_range("the range ends before it starts");
        return It(c, EraseRange(c, from, to - from));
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
        const std::size_t index = at.IndexIn(*c, true);
        const C copy = CopyRange(first, last);
        CheckScriptGrowth(*c, copy.size());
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
