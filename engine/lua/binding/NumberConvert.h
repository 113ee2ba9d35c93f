#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace mluabind {

// Lua numbers to native numbers. Fractions are cut toward zero (2.7 gives 2, -2.7 gives -2).
// Where the C++ conversion would be undefined (NaN, values past the type's range) the result
// saturates instead: NaN gives 0, 1e20 the largest value. Unsigned types narrower than 64 bits go
// through a 64-bit integer and keep its low bits, so -1 gives 4294967295 for unsigned int.
inline int64_t SaturateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; anything at or past it does not fit.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

template <typename I>
I NumberToInteger(double value)
{
    static_assert(std::is_integral<I>::value, "integer types only");
    if constexpr (std::is_signed<I>::value) {
        const int64_t wide = SaturateToInt64(value);
        if (wide > static_cast<int64_t>(std::numeric_limits<I>::max()))
            return std::numeric_limits<I>::max();
        if (wide < static_cast<int64_t>(std::numeric_limits<I>::min()))
            return std::numeric_limits<I>::min();
        return static_cast<I>(wide);
    } else if constexpr (sizeof(I) < sizeof(uint64_t)) {
        return static_cast<I>(static_cast<uint64_t>(SaturateToInt64(value)));
    } else {
        // Values from 2^63 up to 2^64 fit the unsigned type although not the signed one.
        if (value >= 18446744073709551616.0)
            return std::numeric_limits<I>::max();
        if (value >= 9223372036854775808.0)
            return static_cast<I>(value);
        return static_cast<I>(static_cast<uint64_t>(SaturateToInt64(value)));
    }
}

// Rounded to single precision; values past its range become infinities rather than undefined.
inline float NumberToFloat(double value)
{
    if (value > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

template <typename N>
N NumberTo(double value)
{
    if constexpr (std::is_enum<N>::value)
        return static_cast<N>(NumberToInteger<std::underlying_type_t<N>>(value));
    else if constexpr (std::is_same<N, float>::value)
        return NumberToFloat(value);
    else if constexpr (std::is_floating_point<N>::value)
        return static_cast<N>(value);
    else
        return NumberToInteger<N>(value);
}

} // namespace mluabind
