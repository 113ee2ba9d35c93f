/*
 * Holds a group timer pointer together with its serial, so a group deleted elsewhere reads as
 * null. Take records the pointer only when the time manager holds it. Get checks the pair again on
 * every access.
 */
#include "engine/core/GroupTimerWrapper.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"

namespace zq::core {

CGroupTimerWrapper::CGroupTimerWrapper(CGroupTimer* group)
{
    Take(group);
}

CGroupTimerWrapper::CGroupTimerWrapper(const CGroupTimerWrapper& other)
{
    // A copy of a wrapper whose group is gone holds nothing.
    Take(CloneOf(other.Get()));
}

CGroupTimerWrapper& CGroupTimerWrapper::operator=(const CGroupTimerWrapper& other)
{
    if (this != &other) {
        Reset();
        Take(CloneOf(other.Get()));
    }
    return *this;
}

CGroupTimerWrapper::~CGroupTimerWrapper()
{
    Reset();
}

CGroupTimer* CGroupTimerWrapper::Get()
{
    // A group at the same address but with another serial also reads as null.
    return m_Group && CTimeManager::Instance().HoldsGroupTimer(m_Group, m_Serial) ? m_Group : nullptr;
}

const CGroupTimer* CGroupTimerWrapper::Get() const
{
    return const_cast<CGroupTimerWrapper*>(this)->Get();
}

void CGroupTimerWrapper::Reset(CGroupTimer* group)
{
    CGroupTimer* held = Get();
    // Resetting to the group already held keeps it. Without this check, it would be removed first
    // and then refused by Take.
    if (held && group == held)
        return;
    // A group removed with an ancestor is gone already: only a held one is removed.
    if (held)
        CTimeManager::Instance().RemoveGroupTimer(held);
    Take(group);
}

void CGroupTimerWrapper::Take(CGroupTimer* group)
{
    const bool held = group && CTimeManager::Instance().HoldsGroupTimer(group);
    m_Group = held ? group : nullptr;
    // The serial is 0 when nothing is held.
    m_Serial = held ? group->GetSerial() : 0;
}

CGroupTimer* CGroupTimerWrapper::CloneOf(const CGroupTimer* group)
{
    return group ? group->Clone() : nullptr;
}

} // namespace zq::core
