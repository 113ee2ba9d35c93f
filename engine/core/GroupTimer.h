#pragma once

#include "engine/misc/String.h"
#include "engine/misc/TrackedObj.h"

#include <cstdint>
#include <set>
#include <vector>

namespace zq::core {

class CTimer;
class CTimeManager;

// A node of the time tree: advances by its parent's step times its K (unless paused) and passes its
// own step on to its timers and child groups. Pausing or speeding up a group therefore pauses or
// speeds up everything below it. The time manager creates, owns and deletes every group; the sets
// here only point. Walks over a subtree keep a list of their own instead of recursing: scripts can
// nest groups deeper than the stack goes.
class CGroupTimer : public misc::CTrackedObj {
public:
    using Id = zq::String<char, 24>;

    CGroupTimer(const CGroupTimer&) = delete;
    CGroupTimer& operator=(const CGroupTimer&) = delete;

    const Id& GetId() const { return m_Id; }
    CGroupTimer* GetParent() const { return m_Parent; }

    // A new timer in this group.
    CTimer* AttachTimer();
    // A new group under this one; a non-empty name is registered with the time manager.
    CGroupTimer* AttachGroupTimer(const Id& name);
    // The first direct child (in set order) with the id; null for an empty id or none.
    CGroupTimer* GetChildGroupTimer(const Id& name) const;

    // Truncated toward zero and kept as a signed 8-bit value.
    void SetK(float k);
    float GetK() const { return static_cast<float>(m_K); }
    int GetTime() const { return m_Time; }
    void SetTime(int time) { m_Time = time; }
    int GetFrameDelta() const { return m_Step; }
    // Nested, as for timers.
    void Pause(bool pause);
    bool IsPaused() const { return m_PauseCount != 0; }
    int GetPauseCount() const { return m_PauseCount; }
    // Its own pauses plus those of every ancestor up to the root.
    int GetTotalPauseCount() const;

    // Removes the group and everything below it from the time manager.
    void Destroy();
    // A copy of the whole subtree under the target (this group's parent when null): the copy and
    // its child groups have empty ids; times, steps, pauses and K factors are copied.
    CGroupTimer* Clone(CGroupTimer* parent = nullptr) const;

    const std::set<CTimer*>& GetTimers() const { return m_Timers; }
    const std::set<CGroupTimer*>& GetChildGroups() const { return m_Groups; }

private:
    friend class CTimeManager;

    CGroupTimer(const Id& id, CGroupTimer* parent) : m_Id(id), m_Parent(parent) {}
    ~CGroupTimer() = default;

    // The subtree with the step, this group first, then each child's subtree in set order.
    void Update(int32_t step);
    // This group and every group below it, each after its parent.
    std::vector<const CGroupTimer*> GetSubtree() const;

    Id m_Id;
    std::set<CGroupTimer*> m_Groups;
    std::set<CTimer*> m_Timers;
    int32_t m_Time = 0;
    int16_t m_Step = 0;
    uint8_t m_PauseCount = 0;
    int8_t m_K = 1;
    CGroupTimer* m_Parent;
};

} // namespace zq::core
