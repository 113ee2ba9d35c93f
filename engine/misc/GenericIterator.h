#pragma once

namespace zq::misc {

// A container and a position in it, so that scripts can walk any engine list with the same
// operations (IsEnd, Get, Next). The iterator does not own the container; the container outlives it.
// Get is valid only while IsEnd is false; Next at the end stays at the end.
template <class C>
class CGenericIterator {
public:
    using Container = C;
    using Iterator = typename C::iterator;
    using Reference = typename C::reference;

    explicit CGenericIterator(C* container = nullptr)
        : m_Container(container), m_Position(container ? container->begin() : Iterator())
    {
    }

    bool IsEnd() const { return !m_Container || m_Position == m_Container->end(); }
    bool IsNotEnd() const { return !IsEnd(); }
    Reference Get() const { return *m_Position; }
    void Next()
    {
        if (!IsEnd())
            ++m_Position;
    }

private:
    C* m_Container;
    Iterator m_Position;
};

// The same walk over a container that may not be changed through the iterator.
template <class C>
class CConstGenericIterator {
public:
    using Container = C;
    using Iterator = typename C::const_iterator;
    using Reference = typename C::const_reference;

    explicit CConstGenericIterator(const C* container = nullptr)
        : m_Container(container), m_Position(container ? container->begin() : Iterator())
    {
    }

    bool IsEnd() const { return !m_Container || m_Position == m_Container->end(); }
    bool IsNotEnd() const { return !IsEnd(); }
    Reference Get() const { return *m_Position; }
    void Next()
    {
        if (!IsEnd())
            ++m_Position;
    }

private:
    const C* m_Container;
    Iterator m_Position;
};

} // namespace zq::misc
