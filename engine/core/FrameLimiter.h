#pragma once

#include "engine/platform/sys/Event.h"
#include "engine/platform/sys/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zq::core {

// Paces the frame loop: a background thread sleeps for the period and then signals an auto-reset
// event, and each frame waits for that event. A frame slower than the period finds the event already
// set and goes straight on; signals never pile up, so the loop never races to catch up.
class CFrameLimiter {
public:
    // The process's limiter, stopped until SetFps.
    static CFrameLimiter& Instance();

    CFrameLimiter() = default;
    // Stops the thread.
    ~CFrameLimiter();
    CFrameLimiter(const CFrameLimiter&) = delete;
    CFrameLimiter& operator=(const CFrameLimiter&) = delete;

    // Period 1000 / fps ms (integer division); 0 fps, or more than 1000, stops the limiter. A
    // running thread takes a new period at its next cycle.
    void SetFps(unsigned fps);
    // Waits for the next signal while the limiter runs; returns at once when it does not.
    void Wait();
    void Stop() { SetFps(0); }

    uint32_t GetPeriod() const { return m_Period.load(); }
    bool IsRunning() const { return m_Thread.IsStarted(); }

private:
    void Run();

    // Written by the main thread, read by the limiter thread once per cycle.
    std::atomic<uint32_t> m_Period{0};
    // Exists only while the thread runs, so Wait can never block on an event nobody sets.
    std::unique_ptr<platform::Event> m_Event;
    platform::Thread m_Thread;
};

} // namespace zq::core
