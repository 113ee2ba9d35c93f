#pragma once

namespace zq::core {

// The clock behind the time manager: the platform's monotonic millisecond clock (which replaces both
// the multimedia timer and the processor's time-stamp counter, so no calibration is needed), read
// relative to the first reading. Tests drive it through the platform's fake clock.
class CTimeSource {
public:
    // Takes the start reading and logs the choice of clock.
    CTimeSource();

    // Milliseconds since the start reading. Kept in double: a float loses whole milliseconds after
    // a few hours of play.
    double GetRealTime() const;

private:
    double m_StartReading;
};

} // namespace zq::core
