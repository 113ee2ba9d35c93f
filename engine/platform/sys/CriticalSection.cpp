/*
 * Owns a recursive mutex created lazily: Init makes it once, Delete frees it, and the lock calls
 * act only while it exists.
 */
#include "engine/platform/sys/CriticalSection.h"

namespace zq::platform {

void CriticalSection::Init()
{
    if (!m_Mutex)
        m_Mutex = std::make_unique<std::recursive_mutex>();
}

void CriticalSection::Delete()
{
    m_Mutex.reset();
}

void CriticalSection::Enter()
{
    if (m_Mutex)
        m_Mutex->lock();
}

bool CriticalSection::TryEnter()
{
    // False both when another thread holds the lock and when Init has not run.
    return m_Mutex && m_Mutex->try_lock();
}

void CriticalSection::Leave()
{
    if (m_Mutex)
        m_Mutex->unlock();
}

} // namespace zq::platform
