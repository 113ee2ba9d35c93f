/*
 * Serves milliseconds from a replaceable source kept behind one mutex, and falls back to
 * CLOCK_MONOTONIC when no source is set. FakeClock installs itself as that source and clears it
 * when destroyed.
 */
#include "engine/platform/sys/Clock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace zq::platform {

namespace {

std::mutex& SourceMutex()
{
    static std::mutex m;
    return m;
}

Clock::Source& CurrentSource()
{
    static Clock::Source source;
    return source;
}

double SystemNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
}

} // namespace

double Clock::NowMs()
{
    {
        std::lock_guard<std::mutex> lock(SourceMutex());
        // The source runs while the mutex is held, so a source must not call NowMs or SetSource
        // itself.
        if (CurrentSource())
            return CurrentSource()();
    }
    return SystemNowMs();
}

uint32_t Clock::TickCount()
{
    const double ms = std::floor(NowMs());
    // Negative times clamp to 0, and only the low 32 bits are kept: 4294967296.0 ms gives 0, and
    // 4294967297.5 ms gives 1.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms < 0 ? 0 : ms) & 0xFFFFFFFFu);
}

void Clock::SetSource(Source source)
{
    std::lock_guard<std::mutex> lock(SourceMutex());
    CurrentSource() = std::move(source);
}

FakeClock::FakeClock(double startMs) : m_Now(startMs)
{
    // The lambda captures this, so NowMs reads this object's m_Now until the destructor restores
    // the system clock.
    Clock::SetSource([this] { return m_Now; });
}

FakeClock::~FakeClock()
{
    Clock::SetSource({});
}

} // namespace zq::platform
