/*
 * Implements the matrix by reaching its nine named fields through a table of member pointers in
 * row-major order, so Elem and the element-wise operators loop over the table instead of naming
 * fields. Transforms about a point are products of the basic ones. Inversion goes through the
 * determinant and adjugate, and falls back to the identity whenever the result would not be
 * finite.
 */
#include "engine/misc/FloatMatrix.h"

#include <cassert>
#include <cmath>

namespace zq::misc {

namespace {

using ElemPtr = float FloatMatrix::*;

// Row-major, so index row * 3 + col picks a field: Elem(1, 2) reads entry 5, m12.
constexpr ElemPtr kElems[9] = {
    &FloatMatrix::m00, &FloatMatrix::m01, &FloatMatrix::m02,
    &FloatMatrix::m10, &FloatMatrix::m11, &FloatMatrix::m12,
    &FloatMatrix::m20, &FloatMatrix::m21, &FloatMatrix::m22,
};

// Anything closer to zero than this is treated as a singular matrix.
constexpr float kSingularDet = 1e-12f;

// Each result element comes from the same position in a and b, so the operators using this need no
// knowledge of the layout.
template <typename Op>
FloatMatrix ElementWise(const FloatMatrix& a, const FloatMatrix& b, Op op)
{
    FloatMatrix r;
    for (ElemPtr e : kElems)
        r.*e = op(a.*e, b.*e);
    return r;
}

// The one-operand form, for negation and scaling by a number.
template <typename Op>
FloatMatrix ElementWise(const FloatMatrix& a, Op op)
{
    FloatMatrix r;
    for (ElemPtr e : kElems)
        r.*e = op(a.*e);
    return r;
}

} // namespace

FloatMatrix::FloatMatrix(float a00, float a01, float a02,
                         float a10, float a11, float a12,
                         float a20, float a21, float a22)
    : m00(a00), m01(a01), m02(a02),
      m10(a10), m11(a11), m12(a12),
      m20(a20), m21(a21), m22(a22)
{
}

float& FloatMatrix::Elem(unsigned row, unsigned col)
{
    // Beyond 2, the index would run past the nine entries of the table.
    assert(row < 3 && col < 3);
    return this->*kElems[row * 3 + col];
}

float FloatMatrix::Elem(unsigned row, unsigned col) const
{
    assert(row < 3 && col < 3);
    return this->*kElems[row * 3 + col];
}

FloatMatrix FloatMatrix::operator*(const FloatMatrix& o) const
{
    FloatMatrix r;
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j) {
            // Row i of this matrix times column j of o. The sum goes into a separate r, so m *= m
            // reads no element it has already overwritten.
            r.Elem(i, j) = Elem(i, 0) * o.Elem(0, j) + Elem(i, 1) * o.Elem(1, j) + Elem(i, 2) * o.Elem(2, j);
        }
    }
    return r;
}

FloatMatrix& FloatMatrix::operator*=(const FloatMatrix& o)
{
    *this = *this * o;
    return *this;
}

FloatMatrix FloatMatrix::operator+(const FloatMatrix& o) const
{
    return ElementWise(*this, o, [](float a, float b) { return a + b; });
}

FloatMatrix FloatMatrix::operator-(const FloatMatrix& o) const
{
    return ElementWise(*this, o, [](float a, float b) { return a - b; });
}

FloatMatrix& FloatMatrix::operator+=(const FloatMatrix& o)
{
    *this = *this + o;
    return *this;
}

FloatMatrix& FloatMatrix::operator-=(const FloatMatrix& o)
{
    *this = *this - o;
    return *this;
}

FloatMatrix FloatMatrix::operator-() const
{
    return ElementWise(*this, [](float a) { return -a; });
}

FloatMatrix FloatMatrix::operator*(float s) const
{
    return ElementWise(*this, [s](float a) { return a * s; });
}

FloatMatrix FloatMatrix::operator/(float s) const
{
    return ElementWise(*this, [s](float a) { return a / s; });
}

FloatMatrix& FloatMatrix::operator*=(float s)
{
    *this = *this * s;
    return *this;
}

FloatMatrix& FloatMatrix::operator/=(float s)
{
    *this = *this / s;
    return *this;
}

FloatMatrix MatrixIdentity()
{
    return FloatMatrix(1.0f, 0.0f, 0.0f,
                       0.0f, 1.0f, 0.0f,
                       0.0f, 0.0f, 1.0f);
}

FloatMatrix MatrixTranslation(float tx, float ty)
{
    return FloatMatrix(1.0f, 0.0f, 0.0f,
                       0.0f, 1.0f, 0.0f,
                       tx, ty, 1.0f);
}

FloatMatrix MatrixScale(float sx, float sy)
{
    return FloatMatrix(sx, 0.0f, 0.0f,
                       0.0f, sy, 0.0f,
                       0.0f, 0.0f, 1.0f);
}

FloatMatrix MatrixScale(float sx, float sy, float cx, float cy)
{
    // Row vectors apply left to right: shift (cx, cy) to the origin, scale, shift back. With sx 2
    // and cx 10, x 12 becomes 2, then 4, then 14, and x 10 stays 10.
    return MatrixTranslation(-cx, -cy) * MatrixScale(sx, sy) * MatrixTranslation(cx, cy);
}

FloatMatrix MatrixRotation(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The point (1, 0) becomes (c, s); at pi / 2 that is (0, 1), a quarter turn downward on a
    // y-down screen.
    return FloatMatrix(c, s, 0.0f,
                       -s, c, 0.0f,
                       0.0f, 0.0f, 1.0f);
}

FloatMatrix MatrixRotation(float angle, float cx, float cy)
{
    // Same shift, transform, shift-back order as the scale about a point.
    return MatrixTranslation(-cx, -cy) * MatrixRotation(angle) * MatrixTranslation(cx, cy);
}

FloatMatrix MatrixInvert(const FloatMatrix& m)
{
    // Cofactor expansion along the first row.
    const float det = m.m00 * (m.m11 * m.m22 - m.m12 * m.m21)
                    - m.m01 * (m.m10 * m.m22 - m.m12 * m.m20)
                    + m.m02 * (m.m10 * m.m21 - m.m11 * m.m20);
    // A NaN or infinite determinant, or one within 1e-12 of zero, gives the identity before any
    // division.
    if (!std::isfinite(det) || std::fabs(det) < kSingularDet)
        return MatrixIdentity();

    // The adjugate is the transposed matrix of cofactors.
    const FloatMatrix adj(
        m.m11 * m.m22 - m.m12 * m.m21, -(m.m01 * m.m22 - m.m02 * m.m21), m.m01 * m.m12 - m.m02 * m.m11,
        -(m.m10 * m.m22 - m.m12 * m.m20), m.m00 * m.m22 - m.m02 * m.m20, -(m.m00 * m.m12 - m.m02 * m.m10),
        m.m10 * m.m21 - m.m11 * m.m20, -(m.m00 * m.m21 - m.m01 * m.m20), m.m00 * m.m11 - m.m01 * m.m10);
    const FloatMatrix inv = adj / det;
    for (ElemPtr e : kElems) {
        // A determinant that passed the check can still overflow an element when dividing large
        // cofactors, so each result is checked too.
        if (!std::isfinite(inv.*e))
            return MatrixIdentity();
    }
    return inv;
}

} // namespace zq::misc
