#include "engine/core/GroupTimerWrapper.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"

namespace zq::core {

CGroupTimerWrapper::CGroupTimerWrapper(const CGroupTimerWrapper& other) : m_Group(CloneOf(other.m_Group))
{
}

CGroupTimerWrapper& CGroupTimerWrapper::operator=(const CGroupTimerWrapper& other)
{
    if (this != &other) {
        Reset();
        m_Group = CloneOf(other.m_Group);
    }
    return *this;
}

CGroupTimerWrapper::~CGroupTimerWrapper()
{
    Reset();
}

void CGroupTimerWrapper::Reset(CGroupTimer* group)
{
    if (group == m_Group)
        return;
    // Through the manager, not the group: a group removed with an ancestor is already gone.
    if (m_Group)
        CTimeManager::Instance().RemoveGroupTimer(m_Group);
    m_Group = group;
}

CGroupTimer* CGroupTimerWrapper::CloneOf(const CGroupTimer* group)
{
    if (!group || !CTimeManager::Instance().HoldsGroupTimer(group))
        return nullptr;
    return group->Clone();
}

} // namespace zq::core
