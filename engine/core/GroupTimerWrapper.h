#pragma once

namespace zq::core {

class CGroupTimer;

// Holds one group timer and owns it: destruction or Reset removes it, with everything below it, from
// the time manager. Copies clone the whole subtree under the same parent (the clone has an empty id),
// so objects holding groups can be copied by value.
class CGroupTimerWrapper {
public:
    explicit CGroupTimerWrapper(CGroupTimer* group = nullptr) : m_Group(group) {}
    CGroupTimerWrapper(const CGroupTimerWrapper& other);
    CGroupTimerWrapper& operator=(const CGroupTimerWrapper& other);
    ~CGroupTimerWrapper();

    CGroupTimer* Get() { return m_Group; }
    const CGroupTimer* Get() const { return m_Group; }
    // Removes the held group (if any) and holds the new one; resetting to the held group keeps it.
    void Reset(CGroupTimer* group = nullptr);

private:
    // A clone of the group beside it, or null when there is none or the manager no longer holds it
    // (an ancestor was removed).
    static CGroupTimer* CloneOf(const CGroupTimer* group);

    CGroupTimer* m_Group;
};

} // namespace zq::core
