#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace zq::platform {

// A joinable thread. Creating one can fail (resource limits); Start then reports false instead of
// throwing, so callers can fall back to running without it.
class Thread {
public:
    Thread() = default;
    // Waits for a started thread to end.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs body on a new thread; false when the thread cannot be created or one is already held.
    bool Start(std::function<void()> body);
    // Waits for the thread to end and forgets it; nothing when none is held.
    void Join();
    bool IsStarted() const { return m_Thread.joinable(); }

    // Raises the thread to the highest real-time priority the process may use; best effort,
    // without privileges it keeps the normal priority.
    void RaiseToTimeCritical();

    // Makes every later Start fail until switched off, as a system out of threads would.
    static void SimulateStartFailure(bool fail);

private:
    std::thread m_Thread;
};

// Suspends the calling thread for the milliseconds given.
void SleepMs(uint32_t ms);

} // namespace zq::platform
