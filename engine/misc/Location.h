#pragma once

#include "engine/misc/Poly.h"
#include "engine/misc/Vector.h"

namespace zq::misc {

// The placement of a transformable object: its contour is kept relative to the position and
// turned by the angle (radians) about the position.
struct Location {
    Vector<float> position;
    Poly<4> contour;
    float angle = 0.0f;

    Location() = default;
    Location(const Vector<float>& pos, const Poly<4>& localContour, float angleRad);
    // From an absolute quadrilateral: the position is the crossing of its diagonals ((0, 0) when
    // they count as parallel), the contour is relative to it and the angle is 0.
    explicit Location(const Poly<4>& absolute);

    // The contour turned by the angle and moved to the position.
    Poly<4> GetPoly() const;
    bool IsContains(const Vector<float>& point) const;
    // Absolute point to (u, v) of the placed quadrilateral, and back.
    Vector<float> GetPolyPos(const Vector<float>& point) const;
    Vector<float> GetAbsPos(const Vector<float>& uv) const;
    // Scales the contour only; position and angle stay.
    void Scale(float sx, float sy);
};

} // namespace zq::misc
