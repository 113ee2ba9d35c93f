#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zq::misc {

// Toward zero into an integer type, never leaving its range: values from files, scripts or long
// arithmetic may hold anything, and an out-of-range conversion is undefined. NaN gives 0.
template <typename T> T TruncClamped(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (v <= lo)
        return std::numeric_limits<T>::min();
    if (v >= hi)
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// An integer sum or product made in 64 bits, brought back into an int: lengths and positions from
// files may pass the int range, and there they stand at its edge instead of wrapping.
inline int ClampToInt(int64_t v)
{
    constexpr int64_t lo = std::numeric_limits<int>::min();
    constexpr int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}

} // namespace zq::misc
