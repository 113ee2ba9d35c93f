#pragma once

#include <cstdint>
#include <functional>

namespace zq::platform {

// The process's time source: a monotonic clock in milliseconds. It stands in for the multimedia
// timer and the time-stamp counter. Tests replace it with a fake so that anything reading time
// is deterministic without sleeping.
class Clock {
public:
    using Source = std::function<double()>;

    // Milliseconds since an arbitrary fixed point, never going backwards.
    static double NowMs();

    // Milliseconds as an unsigned 32-bit tick count that wraps like GetTickCount.
    static uint32_t TickCount();

    // Replaces the time source; an empty function restores the system clock.
    static void SetSource(Source source);
};

// A fake time source for tests: time only moves when told to.
class FakeClock {
public:
    explicit FakeClock(double startMs = 0.0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(double ms) { m_Now += ms; }
    void Set(double ms) { m_Now = ms; }
    double Now() const { return m_Now; }

private:
    double m_Now;
};

} // namespace zq::platform
