#pragma once

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeSource.h"
#include "engine/misc/String.h"

#include <cstdint>
#include <map>
#include <set>

namespace zq::core {

class CTimer;

// The application time as of the last update (ms), read without going through the manager by the
// Lua collector pacing and the textures' last-use stamps. Main thread only.
extern int32_t g_CurrentTime;

// The one time tree of the process. Once per frame Update reads the clock, turns the real time since
// the last update into a step of at most 100 ms and pushes it down from the root group, so a stall
// (a debugger, a blocking dialog) never makes timers leap. The manager owns every timer and group;
// pointers it does not hold are ignored wherever they are passed in. Main thread only.
class CTimeManager {
public:
    using Id = zq::String<char, 24>;

    // Created on first use, with the clock's start reading taken then.
    static CTimeManager& Instance();
    // Deletes the manager with every timer and group; the next Instance starts afresh. For an
    // orderly exit and for tests; no holder of a timer may outlive it.
    static void DestroyInstance();

    CTimeManager(const CTimeManager&) = delete;
    CTimeManager& operator=(const CTimeManager&) = delete;

    void Update();
    // Pauses (nested) or resumes the root group. When the root runs again, the real time that passed
    // since the last update is skipped.
    void Pause(bool pause);

    // Application time: real time less the pauses, in ms.
    int GetTime() const { return static_cast<int32_t>(static_cast<uint64_t>(m_AppTime)); }
    // The root group's time, which stands still while the root is paused.
    int GetAppTime() const;
    // Milliseconds since the manager was created.
    double GetRealTime() const { return m_Source.GetRealTime(); }
    // The root group's step of the last update.
    int GetFrameDelta() const { return m_FrameDelta; }

    // A new timer in the group, or in the root when the group is null or one the manager does not
    // hold (reported).
    CTimer* AttachTimer(CGroupTimer* group);
    // A new group under the parent, or under the root when the parent is null or gone (reported). A
    // non-empty name is registered for GetTimer; the last group attached under a name wins.
    CGroupTimer* AttachGroupTimer(const Id& name, CGroupTimer* parent);
    // The group registered under the name; null for an empty name or one not registered.
    CGroupTimer* GetTimer(const Id& name) const;
    void RemoveTimer(const CTimer* timer);
    // Removes the group with every timer and group below it. The root stays: removing it would
    // leave the tree without a base.
    void RemoveGroupTimer(const CGroupTimer* group);

    // Whether the manager holds an object at that address: for pointers given from outside. A
    // pointer kept past a removal may meanwhile point to a new object made at the same address;
    // whoever keeps one keeps the object's life (GetLife) instead.
    bool HoldsTimer(const CTimer* timer) const;
    bool HoldsGroupTimer(const CGroupTimer* group) const;
    CGroupTimer* GetRoot() const { return m_Root; }

private:
    CTimeManager();
    ~CTimeManager();

    CGroupTimer* HeldOrRoot(CGroupTimer* group) const;

    CTimeSource m_Source;
    std::set<CTimer*> m_Timers;
    std::set<CGroupTimer*> m_Groups;
    std::map<Id, CGroupTimer*> m_Names;
    CGroupTimer* m_Root = nullptr;
    // Kept wider than the int outputs: the re-base offset in double so that whole milliseconds
    // survive days of play, the application time in 64 bits so the step stays right after the
    // 32-bit value wraps.
    int64_t m_AppTime = 0;
    double m_Offset = 20.0;
    int m_FrameDelta = 0;
};

} // namespace zq::core
