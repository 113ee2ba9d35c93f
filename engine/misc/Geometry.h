#pragma once

#include "engine/misc/Vector.h"

#include <utility>

namespace zq::misc {

// Length of the vector.
float CalculateFloatVectorModule(const Vector<float>& v);

// Foot of the perpendicular from p onto the line through a and b.
Vector<float> GetOrthogonalPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);

// The perpendicular foot when it lies strictly inside the segment a-b, else the nearer end point.
Vector<float> GetNearestSegmentPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);

// Crossing of the lines a1-a2 and b1-b2; false with out untouched when they are parallel.
bool GetLinesIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                       const Vector<float>& b2, Vector<float>& out);

// True when p lies strictly between s1 and s2, judged on squared distances.
bool IsPointInSegmentSpan(const Vector<float>& p, const Vector<float>& s1, const Vector<float>& s2);

// Whether the segments a1-a2 and b1-b2 cross. out receives the lines' crossing whenever the lines
// are not parallel, even when the segments miss each other.
bool GetSegmentsIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                          const Vector<float>& b2, Vector<float>& out);

// Cubic Bezier point; the curve runs from start to end (the second argument).
Vector<float> GetBezierPos(const Vector<float>& start, const Vector<float>& end, const Vector<float>& control1,
                           const Vector<float>& control2, float t);

// Signed angle at o between o->a and o->b in radians; (false, 0) when either arm is shorter than 0.001.
std::pair<bool, float> GetAngle(const Vector<float>& o, const Vector<float>& a, const Vector<float>& b);

// The value limited to the range between the bounds, which may come in either order.
int Clamp(int value, int bound1, int bound2);
float Clamp(float value, float bound1, float bound2);

} // namespace zq::misc
