/*
 * Thin wrappers over the platform's sleep and critical-section calls; each critical-section
 * wrapper does nothing for a null section, so a missing lock is skipped rather than dereferenced.
 */
#include "engine/core/ThreadHelpers.h"

#include "engine/platform/sys/Thread.h"

namespace zq::core {

void ThreadSleep(uint32_t ms)
{
    platform::SleepMs(ms);
}

void CriticalSectionInit(platform::CriticalSection* section)
{
    if (section)
        section->Init();
}

void CriticalSectionDelete(platform::CriticalSection* section)
{
    if (section)
        section->Delete();
}

void CriticalSectionEnter(platform::CriticalSection* section)
{
    if (section)
        section->Enter();
}

void CriticalSectionLeave(platform::CriticalSection* section)
{
    if (section)
        section->Leave();
}

} // namespace zq::core
