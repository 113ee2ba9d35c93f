#pragma once

#include <cmath>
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

} // namespace zq::misc
