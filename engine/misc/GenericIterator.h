#pragma once

#include <cstddef>
#include <iterator>

namespace zq::misc {

// A container and a position in it, so that scripts can walk any engine list with the same
// operations (IsEnd, Get, Next). Scripts keep iterators while the list changes under them, so the
// position is an index checked against the list at every use rather than a node the list may have
// freed; removing an element before the position makes the walk skip one. Get is valid only while
// IsEnd is false, and its reference only until the list changes: scripts are given copies.
//
// The iterator does not own the container: the binding ties an iterator that a method returned to
// the object the method was called on (kRefersToContainer), and C++ callers keep the owner alive.
template <class C>
class CGenericIterator {
public:
    using Container = C;
    using Value = typename C::value_type;
    using Reference = typename C::reference;
    static constexpr bool kRefersToContainer = true;

    explicit CGenericIterator(C* container = nullptr) : m_Container(container) {}

    bool IsEnd() const { return !m_Container || m_Index >= m_Container->size(); }
    bool IsNotEnd() const { return !IsEnd(); }
    Reference Get() const { return *std::next(m_Container->begin(), static_cast<std::ptrdiff_t>(m_Index)); }
    void Next()
    {
        if (!IsEnd())
            ++m_Index;
    }

private:
    C* m_Container;
    std::size_t m_Index = 0;
};

// The same walk over a container that may not be changed through the iterator.
template <class C>
class CConstGenericIterator {
public:
    using Container = C;
    using Value = typename C::value_type;
    using Reference = typename C::const_reference;
    static constexpr bool kRefersToContainer = true;

    explicit CConstGenericIterator(const C* container = nullptr) : m_Container(container) {}

    bool IsEnd() const { return !m_Container || m_Index >= m_Container->size(); }
    bool IsNotEnd() const { return !IsEnd(); }
    Reference Get() const { return *std::next(m_Container->begin(), static_cast<std::ptrdiff_t>(m_Index)); }
    void Next()
    {
        if (!IsEnd())
            ++m_Index;
    }

private:
    const C* m_Container;
    std::size_t m_Index = 0;
};

} // namespace zq::misc
