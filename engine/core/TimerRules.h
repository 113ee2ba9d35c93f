#pragma once

#include <cmath>
#include <cstdint>

namespace zq::core::detail {

// The rules that timers and group timers share: the 8-bit speed factor, the nested 8-bit pause
// counter and the advance by one step.

// Truncates toward zero and keeps the low 8 bits as a signed value (300 gives 44, -1.5 gives -1).
// Works on the float itself so that huge values and NaN cannot overflow an integer conversion.
inline int8_t StoreK(float k)
{
    if (!std::isfinite(k))
        return 0;
    const double low = std::fmod(std::trunc(static_cast<double>(k)), 256.0); // -255..255, exact
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<int>(low) & 0xFF));
}

// Pausing adds one, resuming removes one; a resume at zero does nothing. The counter is 8 bits, so
// 256 nested pauses wrap it to zero.
inline void NestPause(uint8_t& count, bool pause)
{
    if (count != 0 || pause)
        count = static_cast<uint8_t>(count + (pause ? 1 : -1));
}

// One update with the incoming step: a paused node stands still with step 0; a running one takes
// K times the step, cut to 16 bits, and adds it to its time. Arithmetic wraps instead of overflowing.
inline void Advance(int32_t& time, int16_t& step, uint8_t pauseCount, int8_t k, int32_t incoming)
{
    if (pauseCount != 0) {
        step = 0;
        return;
    }
    const int64_t scaled = static_cast<int64_t>(k) * incoming;
    step = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(scaled) & 0xFFFF));
    const uint32_t sum = static_cast<uint32_t>(time) + static_cast<uint32_t>(static_cast<int32_t>(step));
    time = static_cast<int32_t>(sum);
}

} // namespace zq::core::detail
