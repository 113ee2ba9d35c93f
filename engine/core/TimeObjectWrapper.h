#pragma once

#include <cstdint>

namespace zq::core {

class CGroupTimer;
class CTimer;

// Holds one timer or group timer (T) of the time manager and owns it: destruction or Reset removes
// it (a group with everything below it). Copies clone it beside the original (a group's clone has
// an empty id), so objects holding timers can be copied by value. The manager may remove it first
// (a timer with its group, a group with an ancestor): the wrapper then holds nothing, and never
// mistakes a later object made at the same address for its own.
template <typename T>
class CTimeObjectWrapper {
public:
    // Holds the object when the manager holds it, else nothing.
    explicit CTimeObjectWrapper(T* object = nullptr);
    CTimeObjectWrapper(const CTimeObjectWrapper& other);
    CTimeObjectWrapper& operator=(const CTimeObjectWrapper& other);
    ~CTimeObjectWrapper();

    // Null once the object is gone.
    T* Get();
    const T* Get() const;
    // Removes the held object (if any) and holds the new one; resetting to the held object keeps it.
    void Reset(T* object = nullptr);

private:
    void Take(T* object);

    T* m_Object = nullptr;
    uint64_t m_Serial = 0;
};

extern template class CTimeObjectWrapper<CTimer>;
extern template class CTimeObjectWrapper<CGroupTimer>;

} // namespace zq::core
