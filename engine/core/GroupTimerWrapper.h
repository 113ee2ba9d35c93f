#pragma once

#include <cstdint>

namespace zq::core {

class CGroupTimer;

// Holds one group timer and owns it: destruction or Reset removes it, with everything below it, from
// the time manager. Copies clone the whole subtree under the same parent (the clone has an empty id),
// so objects holding groups can be copied by value. The manager may remove the group first (with an
// ancestor): the wrapper then holds nothing, and never mistakes a later group made at the same
// address for its own.
class CGroupTimerWrapper {
public:
    // Holds the group when the manager holds it, else nothing.
    explicit CGroupTimerWrapper(CGroupTimer* group = nullptr);
    CGroupTimerWrapper(const CGroupTimerWrapper& other);
    CGroupTimerWrapper& operator=(const CGroupTimerWrapper& other);
    ~CGroupTimerWrapper();

    // Null once the group is gone.
    CGroupTimer* Get();
    const CGroupTimer* Get() const;
    // Removes the held group (if any) and holds the new one; resetting to the held group keeps it.
    void Reset(CGroupTimer* group = nullptr);

private:
    void Take(CGroupTimer* group);
    // A clone of the group beside it, or null when there is none or it is gone.
    static CGroupTimer* CloneOf(const CGroupTimer* group);

    CGroupTimer* m_Group = nullptr;
    uint64_t m_Serial = 0;
};

} // namespace zq::core
