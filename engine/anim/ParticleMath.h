#pragma once

#include "engine/misc/TruncClamped.h"
#include "engine/misc/Vector.h"

#include <cmath>

namespace zq::graphics::particle {

using misc::TruncClamped;

// The vector at unit length; left as it is when neither component exceeds 0.0001 (no direction).
inline misc::Vector<float> NormalisedOrSame(const misc::Vector<float>& v)
{
    if (!(std::fabs(v.x) > 0.0001f || std::fabs(v.y) > 0.0001f))
        return v;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return misc::Vector<float>(v.x / length, v.y / length);
}

} // namespace zq::graphics::particle
