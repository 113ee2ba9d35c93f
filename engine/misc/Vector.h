#pragma once

#include "engine/misc/FloatMatrix.h"
#include "engine/misc/TruncClamped.h"

#include <type_traits>

namespace zq::misc {

// A 2-D point or size of float, int or short.
template <typename T>
struct Vector {
    T x = 0;
    T y = 0;

    Vector() = default;
    Vector(T px, T py) : x(px), y(py) {}

    // Integer to float widens without loss, so it may happen implicitly.
    template <typename U, std::enable_if_t<std::is_floating_point_v<T> && std::is_integral_v<U>, int> = 0>
    Vector(const Vector<U>& o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y))
    {
    }

    // Every other conversion truncates toward zero or narrows, so it must be asked for.
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>
                                           && !(std::is_floating_point_v<T> && std::is_integral_v<U>), int> = 0>
    explicit Vector(const Vector<U>& o) : x(Convert(o.x)), y(Convert(o.y))
    {
    }

    // A float beyond an integer's range (or NaN) saturates instead of being undefined.
    template <typename U>
    static T Convert(U v)
    {
        if constexpr (std::is_integral_v<T> && std::is_floating_point_v<U>)
            return TruncClamped<T>(v);
        else
            return static_cast<T>(v);
    }

    Vector operator+(const Vector& o) const { return Vector(static_cast<T>(x + o.x), static_cast<T>(y + o.y)); }
    Vector operator-(const Vector& o) const { return Vector(static_cast<T>(x - o.x), static_cast<T>(y - o.y)); }
    Vector operator-() const { return Vector(static_cast<T>(-x), static_cast<T>(-y)); }
    Vector& operator+=(const Vector& o) { return *this = *this + o; }
    Vector& operator-=(const Vector& o) { return *this = *this - o; }

    // For integer vectors these work in integers: the division truncates toward zero.
    Vector operator*(T s) const { return Vector(static_cast<T>(x * s), static_cast<T>(y * s)); }
    Vector operator/(T s) const { return Vector(static_cast<T>(x / s), static_cast<T>(y / s)); }
    Vector& operator*=(T s) { return *this = *this * s; }
    Vector& operator/=(T s) { return *this = *this / s; }

    bool operator==(const Vector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector& o) const { return !(*this == o); }

    T ModSqr() const { return static_cast<T>(x * x + y * y); }
    T Dot(const Vector& o) const { return static_cast<T>(x * o.x + y * o.y); }

    // The point as the row (x, y, 1) times the matrix; integer vectors transform in float and truncate.
    Vector operator*(const FloatMatrix& m) const
    {
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        return Vector(static_cast<T>(fx * m.m00 + fy * m.m10 + m.m20), static_cast<T>(fx * m.m01 + fy * m.m11 + m.m21));
    }
    Vector& operator*=(const FloatMatrix& m) { return *this = *this * m; }
};

inline Vector<float> operator*(float s, const Vector<float>& v) { return v * s; }
inline Vector<int> operator*(int s, const Vector<int>& v) { return v * s; }
inline Vector<short> operator*(short s, const Vector<short>& v) { return v * s; }

// Mixed float and int arithmetic. A float vector keeps the float result. An int vector adds in
// float and truncates the sum, but subtracts after truncating the float operand, so
// (5, 5) + (-0.5, -0.5) is (4, 4) while (5, 5) - (0.5, 0.5) stays (5, 5).
inline Vector<float> operator+(const Vector<float>& a, const Vector<int>& b)
{
    return Vector<float>(a.x + static_cast<float>(b.x), a.y + static_cast<float>(b.y));
}

inline Vector<float> operator-(const Vector<float>& a, const Vector<int>& b)
{
    return Vector<float>(a.x - static_cast<float>(b.x), a.y - static_cast<float>(b.y));
}

inline Vector<int> operator+(const Vector<int>& a, const Vector<float>& b)
{
    return Vector<int>(static_cast<int>(static_cast<float>(a.x) + b.x), static_cast<int>(static_cast<float>(a.y) + b.y));
}

inline Vector<int> operator-(const Vector<int>& a, const Vector<float>& b)
{
    return Vector<int>(a.x - static_cast<int>(b.x), a.y - static_cast<int>(b.y));
}

// Int against float compares as floats.
inline bool operator==(const Vector<int>& a, const Vector<float>& b) { return Vector<float>(a) == b; }
inline bool operator!=(const Vector<int>& a, const Vector<float>& b) { return !(a == b); }

} // namespace zq::misc
