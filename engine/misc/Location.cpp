/*
 * Placement of a quadrilateral held relative to a position. Every query builds the absolute
 * polygon through GetPoly, turning the contour and then moving it, and passes it to Poly. Nothing
 * is cached, so changes to the fields take effect at the next call.
 */
#include "engine/misc/Location.h"

#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Geometry.h"

namespace zq::misc {

Location::Location(const Vector<float>& pos, const Poly<4>& localContour, float angleRad)
    : position(pos), contour(localContour), angle(angleRad)
{
}

Location::Location(const Poly<4>& absolute)
{
    const Vector<float>* p = absolute.points;
    // Points 0-2 and 1-3 are the diagonals; when they count as parallel, position keeps its
    // default value.
    GetLinesIntersect(p[0], p[2], p[1], p[3], position);
    contour = absolute - position;
}

Poly<4> Location::GetPoly() const
{
    return contour * MatrixRotation(angle) + position;
}

bool Location::IsContains(const Vector<float>& point) const
{
    return GetPoly().IsContains(point);
}

Vector<float> Location::GetPolyPos(const Vector<float>& point) const
{
    return Poly4ConvertToLocalPos(GetPoly(), point);
}

Vector<float> Location::GetAbsPos(const Vector<float>& uv) const
{
    return Poly4ConvertToAbsPos(GetPoly(), uv);
}

void Location::Scale(float sx, float sy)
{
    contour.Scale(sx, sy);
}

} // namespace zq::misc
