/*
 * Takes one platform millisecond reading at construction and reports each later reading as the
 * difference from it, so real time starts near zero.
 */
#include "engine/core/TimeSource.h"

#include "engine/core/Log.h"
#include "engine/platform/sys/Clock.h"

namespace zq::core {

CTimeSource::CTimeSource() : m_StartReading(platform::Clock::NowMs())
{
    diag::CLog::Instance().Print("core", diag::LogInfo, "Time system choose multimedia timer");
}

double CTimeSource::GetRealTime() const
{
    return platform::Clock::NowMs() - m_StartReading;
}

} // namespace zq::core
