#pragma once

#include "engine/misc/TruncClamped.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <type_traits>

namespace zq::misc {

// A rectangle as its top-left corner and its size, of float, int or short.
template <typename T>
struct Rect {
    // Edges are summed in 64 bits for integer rectangles, so that no sum overflows; results that do
    // not fit the member type saturate.
    using Wide = std::conditional_t<std::is_integral_v<T>, int64_t, T>;

    T x = 0;
    T y = 0;
    T width = 0;
    T height = 0;

    Rect() = default;
    Rect(T px, T py, T w, T h) : x(px), y(py), width(w), height(h) {}

    // Spanned by two opposite corners given in any order.
    Rect(const Vector<T>& a, const Vector<T>& b)
        : x(a.x < b.x ? a.x : b.x),
          y(a.y < b.y ? a.y : b.y),
          width(Narrow(a.x < b.x ? Wide(b.x) - a.x : Wide(a.x) - b.x)),
          height(Narrow(a.y < b.y ? Wide(b.y) - a.y : Wide(a.y) - b.y))
    {
    }

    // Float to integer truncates toward zero, saturating at the integer's range (NaN gives 0); int to
    // short keeps the low 16 bits.
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
    explicit Rect(const Rect<U>& o) : x(Convert(o.x)), y(Convert(o.y)), width(Convert(o.width)), height(Convert(o.height))
    {
    }

    // Left and top edges are inside, right and bottom edges are not. A float rectangle rounds its
    // right and bottom edges to float before comparing.
    bool IsContains(T px, T py) const
    {
        const Wide right = Right();
        const Wide bottom = Bottom();
        return x <= px && px < right && y <= py && py < bottom;
    }
    bool IsContains(const Vector<T>& p) const { return IsContains(p.x, p.y); }

    // The other rectangle lies inside, touching edges included.
    bool IsContains(const Rect& o) const
    {
        return o.x >= x && o.y >= y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }

    // Rectangles that only share an edge do not intersect.
    bool IsIntersects(const Rect& o) const
    {
        return x < o.Right() && y < o.Bottom() && o.x < Right() && o.y < Bottom();
    }

    // The overlap; a zero-width or zero-height overlap is kept, no overlap at all gives all zeros.
    Rect GetIntersection(const Rect& o) const
    {
        const Wide left = x > o.x ? x : o.x;
        const Wide top = y > o.y ? y : o.y;
        const Wide right = Right() < o.Right() ? Right() : o.Right();
        const Wide bottom = Bottom() < o.Bottom() ? Bottom() : o.Bottom();
        if (right - left < 0 || bottom - top < 0)
            return Rect();
        return Rect(Narrow(left), Narrow(top), Narrow(right - left), Narrow(bottom - top));
    }

    // The smallest rectangle holding both.
    Rect GetUnion(const Rect& o) const
    {
        const Wide left = x < o.x ? x : o.x;
        const Wide top = y < o.y ? y : o.y;
        const Wide right = Right() > o.Right() ? Right() : o.Right();
        const Wide bottom = Bottom() > o.Bottom() ? Bottom() : o.Bottom();
        return Rect(Narrow(left), Narrow(top), Narrow(right - left), Narrow(bottom - top));
    }

    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rect& o) const { return !(*this == o); }

private:
    Wide Right() const { return Wide(x) + width; }
    Wide Bottom() const { return Wide(y) + height; }

    static T Narrow(Wide v)
    {
        if constexpr (std::is_integral_v<T>)
            return TruncClamped<T>(static_cast<double>(v));
        else
            return v;
    }

    template <typename U>
    static T Convert(U v)
    {
        if constexpr (std::is_floating_point_v<U> && std::is_integral_v<T>)
            return TruncClamped<T>(v);
        else if constexpr (std::is_same_v<T, short>)
            return static_cast<T>(static_cast<uint16_t>(v));
        else
            return static_cast<T>(v);
    }
};

} // namespace zq::misc
