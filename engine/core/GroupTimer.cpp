/*
 * Implements the group timer's tree operations. Creating and removing groups is handed to the time
 * manager singleton. Walks go down through m_Groups and up through m_Parent. Clone and Update
 * cover a subtree with a list of their own: GetSubtree's growing vector and Update's stack. Clone
 * depends on GetSubtree listing each parent before its children.
 */
#include "engine/core/GroupTimer.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerRules.h"

#include <map>
#include <utility>
#include <vector>

namespace zq::core {

CTimer* CGroupTimer::AttachTimer()
{
    return CTimeManager::Instance().AttachTimer(this);
}

CGroupTimer* CGroupTimer::AttachGroupTimer(const Id& name)
{
    return CTimeManager::Instance().AttachGroupTimer(name, this);
}

CGroupTimer* CGroupTimer::GetChildGroupTimer(const Id& name) const
{
    if (name.empty())
        return nullptr;
    for (CGroupTimer* child : m_Groups) {
        if (child->m_Id == name)
            return child;
    }
    return nullptr;
}

void CGroupTimer::SetK(float k)
{
    m_K = detail::StoreK(k);
}

void CGroupTimer::Pause(bool pause)
{
    detail::NestPause(m_PauseCount, pause);
}

int CGroupTimer::GetTotalPauseCount() const
{
    int total = 0;
    // Sums from this group up to the root; e.g. root paused once, its child not, this group twice
    // gives 3.
    for (const CGroupTimer* group = this; group; group = group->m_Parent)
        total += group->m_PauseCount;
    return total;
}

void CGroupTimer::Destroy()
{
    CTimeManager::Instance().RemoveGroupTimer(this);
}

std::vector<const CGroupTimer*> CGroupTimer::GetSubtree() const
{
    std::vector<const CGroupTimer*> groups{this};
    // The vector grows while it is read, so it goes by index; an iterator could be invalidated by
    // the insert. With children A and B, and C under A, the result is [this, A, B, C].
    for (std::size_t i = 0; i < groups.size(); ++i)
        groups.insert(groups.end(), groups[i]->m_Groups.begin(), groups[i]->m_Groups.end());
    return groups;
}

CGroupTimer* CGroupTimer::Clone(CGroupTimer* parent) const
{
    // The subtree as it stands now: a clone landing inside its own source copies the source once
    // rather than copying itself without end.
    std::map<const CGroupTimer*, CGroupTimer*> clones;
    for (const CGroupTimer* source : GetSubtree()) {
        // Each parent comes before its children in the list, so a non-root source finds its
        // parent's clone already in the map. The list was taken before any clone was attached, so
        // clones placed inside the source are not walked.
        CGroupTimer* target = source == this ? (parent ? parent : m_Parent) : clones[source->m_Parent];
        // The empty id keeps the clone from being registered by name.
        CGroupTimer* clone = CTimeManager::Instance().AttachGroupTimer(Id(), target);
        for (const CTimer* timer : source->m_Timers)
            timer->Clone(clone);
        clone->m_PauseCount = source->m_PauseCount;
        clone->m_Time = source->m_Time;
        clone->m_Step = source->m_Step;
        clone->m_K = source->m_K;
        clones[source] = clone;
    }
    return clones[this];
}

void CGroupTimer::Update(int32_t step)
{
    // Each entry pairs a group with the step it receives, so the tree's depth never becomes stack
    // depth.
    std::vector<std::pair<CGroupTimer*, int32_t>> pending{{this, step}};
    while (!pending.empty()) {
        const auto [group, incoming] = pending.back();
        pending.pop_back();
        // Timers and children are given the group's step as it stands after this advance.
        detail::Advance(group->m_Time, group->m_Step, group->m_PauseCount, group->m_K, incoming);
        for (CTimer* timer : group->m_Timers)
            timer->Update(group->m_Step);
        // Last in, first out: the first child's subtree comes next.
        for (auto it = group->m_Groups.rbegin(); it != group->m_Groups.rend(); ++it)
            pending.emplace_back(*it, group->m_Step);
    }
}

} // namespace zq::core
