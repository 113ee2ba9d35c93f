#pragma once

#include "engine/misc/Vector.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zq::graphics::particle {

// Float to integer conversions that never leave the target's range: declarations and positions may
// hold anything, and an out-of-range conversion is undefined. NaN gives 0.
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

// The vector at unit length; left as it is when neither component exceeds 0.0001 (no direction).
inline misc::Vector<float> NormalisedOrSame(const misc::Vector<float>& v)
{
    if (!(std::fabs(v.x) > 0.0001f || std::fabs(v.y) > 0.0001f))
        return v;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return misc::Vector<float>(v.x / length, v.y / length);
}

} // namespace zq::graphics::particle
