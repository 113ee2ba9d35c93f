#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zq::platform {

// An auto-reset event: Set lets exactly one wait through and then the event is unsignalled again.
// Signals do not add up; setting an already signalled event changes nothing. Created unsignalled.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    // Waits until the event is signalled and consumes the signal.
    void Wait();
    // Waits at most ms milliseconds; true when the signal came (and was consumed).
    bool WaitFor(uint32_t ms);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Signal;
    bool m_Signalled = false;
};

} // namespace zq::platform
