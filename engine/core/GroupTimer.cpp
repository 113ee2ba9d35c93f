#include "engine/core/GroupTimer.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerRules.h"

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
    for (const CGroupTimer* group = this; group; group = group->m_Parent)
        total += group->m_PauseCount;
    return total;
}

void CGroupTimer::Destroy()
{
    CTimeManager::Instance().RemoveGroupTimer(this);
}

struct CGroupTimer::Shape {
    const CGroupTimer* group;
    std::vector<const CTimer*> timers;
    std::vector<Shape> children;
};

CGroupTimer::Shape CGroupTimer::Capture(const CGroupTimer* group)
{
    Shape shape{group, {group->m_Timers.begin(), group->m_Timers.end()}, {}};
    shape.children.reserve(group->m_Groups.size());
    for (const CGroupTimer* child : group->m_Groups)
        shape.children.push_back(Capture(child));
    return shape;
}

CGroupTimer* CGroupTimer::Build(const Shape& shape, CGroupTimer* parent)
{
    CGroupTimer* clone = CTimeManager::Instance().AttachGroupTimer(Id(), parent);
    for (const CTimer* timer : shape.timers)
        timer->Clone(clone);
    for (const Shape& child : shape.children)
        Build(child, clone);
    const CGroupTimer& source = *shape.group;
    clone->m_PauseCount = source.m_PauseCount;
    clone->m_Time = source.m_Time;
    clone->m_Step = source.m_Step;
    clone->m_K = source.m_K;
    return clone;
}

CGroupTimer* CGroupTimer::Clone(CGroupTimer* parent) const
{
    return Build(Capture(this), parent ? parent : m_Parent);
}

void CGroupTimer::Update(int32_t step)
{
    detail::Advance(m_Time, m_Step, m_PauseCount, m_K, step);
    for (CTimer* timer : m_Timers)
        timer->Update(m_Step);
    for (CGroupTimer* group : m_Groups)
        group->Update(m_Step);
}

} // namespace zq::core
