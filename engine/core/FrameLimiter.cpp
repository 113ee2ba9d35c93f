#include "engine/core/FrameLimiter.h"

#include "engine/core/Log.h"

namespace zq::core {

CFrameLimiter& CFrameLimiter::Instance()
{
    static CFrameLimiter limiter;
    return limiter;
}

CFrameLimiter::~CFrameLimiter()
{
    Stop();
}

void CFrameLimiter::SetFps(unsigned fps)
{
    const uint32_t period = fps != 0 ? 1000u / fps : 0u;
    m_Period.store(period);
    if (period != 0) {
        if (!m_Event)
            m_Event = std::make_unique<platform::Event>();
        if (!m_Thread.IsStarted()) {
            if (!m_Thread.Start([this] { Run(); })) {
                // Without a thread nobody would ever set the event: run unpaced instead of hanging.
                diag::CLog::Instance().Print("core", diag::LogError,
                                             "Frame limiter thread could not be started, frames run unpaced");
                m_Period.store(0);
                m_Event.reset();
                return;
            }
            m_Thread.RaiseToTimeCritical();
        }
        return;
    }
    // The thread ends within one old period; only then may the event go.
    m_Thread.Join();
    m_Event.reset();
}

void CFrameLimiter::Wait()
{
    if (m_Event)
        m_Event->Wait();
}

void CFrameLimiter::Run()
{
    platform::Event* event = m_Event.get();
    for (uint32_t period = m_Period.load(); period != 0; period = m_Period.load()) {
        platform::SleepMs(period);
        event->Set();
    }
}

} // namespace zq::core
