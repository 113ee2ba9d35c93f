#pragma once

#include "engine/misc/Vector.h"

#include <cstdint>

namespace zq::graphics {

// The points of a convex polygon in window pixels: at most N, then the index of the last (-1 =
// none). Add refuses a point past the capacity, so no clipping step ever writes beyond it.
template <int32_t N>
struct PolyPoints {
    misc::Vector<float> points[N];
    int32_t last = -1;

    static constexpr int32_t kCapacity = N;

    int32_t Count() const { return last + 1; }
    void Clear() { last = -1; }
    bool Add(const misc::Vector<float>& p)
    {
        if (last >= N - 1)
            return false;
        points[++last] = p;
        return true;
    }
    const misc::Vector<float>& operator[](int32_t i) const { return points[i]; }
};

// A clip region: a convex polygon of up to 12 points; one without points clips everything away.
using ClipPoly = PolyPoints<12>;

// A directed edge of a clip polygon; its polygon lies on the positive side of its line.
struct ClipEdge {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

// The edges of one clip polygon, built while clipping.
struct ClipEdges {
    ClipEdge edges[30];
    int32_t last = -1;

    static constexpr int32_t kCapacity = 30;

    int32_t Count() const { return last + 1; }
    bool Add(const ClipEdge& e)
    {
        if (last >= kCapacity - 1)
            return false;
        edges[++last] = e;
        return true;
    }
};

} // namespace zq::graphics
