#pragma once

#include <boost/weak_ptr.hpp>

namespace zq::core {

class CGroupTimer;
class CTimer;

// Holds one timer or group timer (T) of the time manager and owns it: destruction or Reset removes
// it (a group with everything below it). Copies clone it beside the original (a group's clone has
// an empty id), so objects holding timers can be copied by value. The manager may remove it first
// (a timer with its group, a group with an ancestor): the wrapper keeps the object's life, so it
// then holds nothing, and never mistakes a later object made at the same address for its own.
template <typename T>
class CTimeObjectWrapper {
public:
    // Holds the object when the manager holds it, else nothing.
    explicit CTimeObjectWrapper(T* object = nullptr);
    CTimeObjectWrapper(const CTimeObjectWrapper& other);
    CTimeObjectWrapper& operator=(const CTimeObjectWrapper& other);
    ~CTimeObjectWrapper();

    // Null once the object is gone. Animations ask every frame: a look at the life, no lookup.
    T* Get() { return m_Life.expired() ? nullptr : m_Object; }
    const T* Get() const { return m_Life.expired() ? nullptr : m_Object; }
    // Removes the held object (if any) and holds the new one; resetting to the held object keeps it.
    void Reset(T* object = nullptr);

private:
    void Take(T* object);

    T* m_Object = nullptr;
    boost::weak_ptr<const void> m_Life;
};

extern template class CTimeObjectWrapper<CTimer>;
extern template class CTimeObjectWrapper<CGroupTimer>;

} // namespace zq::core
