/*
 * Keeps every timer and group in flat pointer sets beside the tree the groups form, so pointers
 * from outside can be checked before use and the destructor deletes everything without walking the
 * tree. Update turns clock readings into application time and a capped step handed to the root
 * group. Pause re-bases the offset so that a resume continues from the last update. Removing a
 * group takes its whole subtree out of all three containers.
 */
#include "engine/core/TimeManager.h"

#include "engine/core/Log.h"
#include "engine/core/Timer.h"

#include <cmath>
#include <limits>

namespace zq::core {

int32_t g_CurrentTime = 0;

namespace {

CTimeManager* g_Instance = nullptr;

// Cap on the root's step in ms: a 250 ms gap between updates still advances timers by only 100.
constexpr int32_t kMaxStep = 100;

// Truncates toward zero; values beyond 64 bits (never reached by a clock) are clamped.
int64_t TruncateToInt64(double value)
{
    constexpr double kLimit = 9.2e18;
    // The negated test also sends NaN to the lower bound; the limit stays inside the int64 range,
    // so both casts are defined.
    if (!(value > -kLimit))
        return static_cast<int64_t>(-kLimit);
    if (value >= kLimit)
        return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(std::trunc(value));
}

int32_t Low32(int64_t value)
{
    // Keeps the low 32 bits as a signed value: 2^32 + 5 gives 5, and 2^31 gives the most negative
    // int.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

CTimeManager& CTimeManager::Instance()
{
    if (!g_Instance)
        g_Instance = new CTimeManager();
    return *g_Instance;
}

void CTimeManager::DestroyInstance()
{
    delete g_Instance;
    g_Instance = nullptr;
}

CTimeManager::CTimeManager()
{
    // HeldOrRoot returns the still-null root here, so the root gets no parent, and its empty name
    // is never registered.
    m_Root = AttachGroupTimer(Id(), nullptr);
    m_AppTime = TruncateToInt64(GetRealTime());
}

CTimeManager::~CTimeManager()
{
    for (CTimer* timer : m_Timers)
        delete timer;
    for (CGroupTimer* group : m_Groups)
        delete group;
}

void CTimeManager::Update()
{
    const double now = GetRealTime();
    // Measured against the stored truncated time, so fractions carry over: offset-adjusted times
    // of 30.7 and then 61.2 ms give steps of 30 and 31.
    const double delta = now - m_Offset - static_cast<double>(m_AppTime);
    m_AppTime = TruncateToInt64(now - m_Offset);
    g_CurrentTime = Low32(m_AppTime);

    int32_t step = kMaxStep;
    if (delta < static_cast<double>(kMaxStep))
        step = delta > std::numeric_limits<int32_t>::min() ? static_cast<int32_t>(std::trunc(delta))
                                                           : std::numeric_limits<int32_t>::min();
    m_Root->Update(step);
    m_FrameDelta = m_Root->GetFrameDelta();
}

void CTimeManager::Pause(bool pause)
{
    const bool was = m_Root->IsPaused();
    m_Root->Pause(pause);
    if (was && !m_Root->IsPaused()) {
        const double now = GetRealTime();
        // Makes the offset now less the last application time, so the next Update's delta counts
        // only from here: resuming at 5000 ms with 980 ms stored gives 4020.
        m_Offset += now - (static_cast<double>(m_AppTime) + m_Offset);
        m_AppTime = TruncateToInt64(now - m_Offset);
    }
}

int CTimeManager::GetAppTime() const
{
    return m_Root->GetTime();
}

CGroupTimer* CTimeManager::HeldOrRoot(CGroupTimer* group) const
{
    if (!group)
        return m_Root;
    if (HoldsGroupTimer(group))
        return group;
    diag::CLog::Instance().Print("core", diag::LogWarning,
                                 "A group timer that is gone was given: the root group serves");
    return m_Root;
}

CTimer* CTimeManager::AttachTimer(CGroupTimer* group)
{
    group = HeldOrRoot(group);
    CTimer* timer = new CTimer(group);
    m_Timers.insert(timer);
    group->m_Timers.insert(timer);
    return timer;
}

CGroupTimer* CTimeManager::AttachGroupTimer(const Id& name, CGroupTimer* parent)
{
    parent = HeldOrRoot(parent); // null only while the root itself is made
    CGroupTimer* group = new CGroupTimer(name, parent);
    m_Groups.insert(group);
    // A repeated name only overwrites the map entry; the earlier group stays held and in the tree.
    if (!name.empty())
        m_Names[name] = group;
    if (parent)
        parent->m_Groups.insert(group);
    return group;
}

CGroupTimer* CTimeManager::GetTimer(const Id& name) const
{
    if (name.empty())
        return nullptr;
    const auto it = m_Names.find(name);
    return it != m_Names.end() ? it->second : nullptr;
}

void CTimeManager::RemoveTimer(const CTimer* timer)
{
    const auto it = m_Timers.find(const_cast<CTimer*>(timer));
    if (it == m_Timers.end())
        return;
    CTimer* held = *it;
    if (HoldsGroupTimer(held->m_Group))
        held->m_Group->m_Timers.erase(held);
    m_Timers.erase(it);
    delete held;
}

void CTimeManager::RemoveGroupTimer(const CGroupTimer* group)
{
    const auto it = m_Groups.find(const_cast<CGroupTimer*>(group));
    if (it == m_Groups.end())
        return;
    CGroupTimer* held = *it;
    if (held == m_Root) {
        diag::CLog::Instance().Print("core", diag::LogWarning, "The root group timer cannot be removed");
        return;
    }
    if (HoldsGroupTimer(held->m_Parent))
        held->m_Parent->m_Groups.erase(held);
    // The whole subtree goes, so its groups need not forget each other on the way.
    for (const CGroupTimer* doomed : held->GetSubtree()) {
        if (!doomed->m_Id.empty())
            m_Names.erase(doomed->m_Id);
        // A doomed group's timers are deleted without unlinking them, since the group itself is
        // deleted next.
        for (CTimer* timer : doomed->m_Timers) {
            m_Timers.erase(timer);
            delete timer;
        }
        m_Groups.erase(const_cast<CGroupTimer*>(doomed));
        delete doomed;
    }
}

bool CTimeManager::HoldsTimer(const CTimer* timer) const
{
    return m_Timers.count(const_cast<CTimer*>(timer)) != 0;
}

bool CTimeManager::HoldsGroupTimer(const CGroupTimer* group) const
{
    return m_Groups.count(const_cast<CGroupTimer*>(group)) != 0;
}

} // namespace zq::core
