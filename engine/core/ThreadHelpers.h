#pragma once

#include "engine/platform/sys/CriticalSection.h"

#include <cstdint>

namespace zq::core {

// Small thread helpers for the video kit's worker and its lock.

void ThreadSleep(uint32_t ms);

void CriticalSectionInit(platform::CriticalSection* section);
void CriticalSectionDelete(platform::CriticalSection* section);
void CriticalSectionEnter(platform::CriticalSection* section);
void CriticalSectionLeave(platform::CriticalSection* section);

} // namespace zq::core
