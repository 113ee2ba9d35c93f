/*
 * Forwards the platform clock's 32-bit wrapping tick count unchanged.
 */
#include "engine/core/TickCount.h"

#include "engine/platform/sys/Clock.h"

namespace zq::core {

uint32_t GetTickCountMs()
{
    return platform::Clock::TickCount();
}

} // namespace zq::core
