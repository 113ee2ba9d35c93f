/*
 * Tests a 3x3 float matrix that transforms row vectors as p * m. The builders for identity,
 * translation, scale and rotation, with an optional centre, are checked against worked points.
 * Products apply the left operand first. Inversion is checked by m * inverse against identity, and
 * singular or non-finite input gives back identity. Element-wise operators, Elem access and the
 * zeroed default are covered too.
 */
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zq::misc::FloatMatrix;
using zq::misc::MatrixIdentity;
using zq::misc::MatrixInvert;
using zq::misc::MatrixRotation;
using zq::misc::MatrixScale;
using zq::misc::MatrixTranslation;
using zq::misc::Vector;

namespace {

constexpr float kPi = 3.14159265358979f;

// A tolerance of 0 demands an exact match in all nine elements.
void ExpectMatrixNear(const FloatMatrix& actual, const FloatMatrix& expected, float tolerance = 1e-5f)
{
    for (unsigned row = 0; row < 3; ++row) {
        for (unsigned col = 0; col < 3; ++col)
            EXPECT_NEAR(actual.Elem(row, col), expected.Elem(row, col), tolerance) << "element " << row << ", " << col;
    }
}

} // namespace

TEST(FloatMatrix, TransformsPoints)
{
    struct Case {
        const char* name;
        FloatMatrix m;
        Vector<float> in, out;
    };
    // For scale about (1, 1), (2, 2) is offset to (1, 1), scaled to (2, 3), then moved back to (3,
    // 4). For rotation about (1, 1) by π/2, (2, 1) has offset (1, 0), which turns to (0, 1) and
    // lands on (1, 2).
    const Case cases[] = {
        {"identity", MatrixIdentity(), {3.0f, -4.0f}, {3.0f, -4.0f}},
        {"translation", MatrixTranslation(2.0f, -1.0f), {1.0f, 1.0f}, {3.0f, 0.0f}},
        {"scale", MatrixScale(2.0f, 4.0f), {1.5f, -1.0f}, {3.0f, -4.0f}},
        {"scale about (1, 1)", MatrixScale(2.0f, 3.0f, 1.0f, 1.0f), {2.0f, 2.0f}, {3.0f, 4.0f}},
        // y points down, so a positive angle turns clockwise on screen: +x onto +y.
        {"rotation", MatrixRotation(kPi / 2), {1.0f, 0.0f}, {0.0f, 1.0f}},
        {"rotation about (1, 1)", MatrixRotation(kPi / 2, 1.0f, 1.0f), {2.0f, 1.0f}, {1.0f, 2.0f}},
        {"rotation keeps its centre", MatrixRotation(0.7f, 5.0f, -3.0f), {5.0f, -3.0f}, {5.0f, -3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector<float> p = c.in * c.m;
        EXPECT_NEAR(p.x, c.out.x, 1e-5f);
        EXPECT_NEAR(p.y, c.out.y, 1e-5f);
    }
}

TEST(FloatMatrix, ProductAppliesTheLeftOperandFirst)
{
    const FloatMatrix a = MatrixTranslation(1.0f, 0.0f);
    const FloatMatrix b = MatrixScale(2.0f, 2.0f);
    const Vector<float> p(1.0f, 1.0f);
    // From p = (1, 1), a * b moves to (2, 1) and then doubles to (4, 2). b * a doubles to (2, 2)
    // and then moves to (3, 2).
    EXPECT_EQ(p * (a * b), Vector<float>(4.0f, 2.0f)); // moved, then scaled
    EXPECT_EQ(p * (b * a), Vector<float>(3.0f, 2.0f)); // scaled, then moved
    EXPECT_EQ(p * (a * b), (p * a) * b);

    FloatMatrix c = a;
    c *= b;
    ExpectMatrixNear(c, a * b, 0.0f);
}

TEST(FloatMatrix, InvertUndoesTheTransform)
{
    ExpectMatrixNear(MatrixInvert(MatrixScale(2.0f, 4.0f)), MatrixScale(0.5f, 0.25f));
    // These are translation, rotation about a point, a combined product, and a general matrix
    // whose last row is not (0, 0, 1).
    const FloatMatrix cases[] = {
        MatrixTranslation(3.0f, -7.0f),
        MatrixRotation(0.3f, 10.0f, 20.0f),
        MatrixScale(0.5f, 3.0f, 2.0f, 2.0f) * MatrixRotation(-1.2f) * MatrixTranslation(100.0f, 50.0f),
        FloatMatrix(2.0f, 1.0f, 0.5f, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, 4.0f),
    };
    for (const FloatMatrix& m : cases)
        ExpectMatrixNear(m * MatrixInvert(m), MatrixIdentity());
}

TEST(FloatMatrix, InvertOfSingularMatrixIsIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A zero matrix, a zero scale, dependent rows, a scale of 1e-7 (determinant about 1e-14), NaN
    // and infinity all invert to exactly the identity.
    const FloatMatrix cases[] = {
        FloatMatrix(),
        MatrixScale(0.0f, 1.0f),
        FloatMatrix(1.0f, 2.0f, 0.0f, 2.0f, 4.0f, 0.0f, 5.0f, 6.0f, 1.0f), // dependent rows
        MatrixScale(1e-7f, 1e-7f),
        FloatMatrix(nan, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f),
        FloatMatrix(inf, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f),
    };
    for (const FloatMatrix& m : cases)
        ExpectMatrixNear(MatrixInvert(m), MatrixIdentity(), 0.0f);
}

TEST(FloatMatrix, ElementWiseOperationsAndElem)
{
    // The constructor is row-major, so Elem(0, 2) is the third argument (3) and Elem(2, 1) is the
    // eighth (8).
    const FloatMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const FloatMatrix b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    ExpectMatrixNear(a + b, FloatMatrix(10, 10, 10, 10, 10, 10, 10, 10, 10), 0.0f);
    ExpectMatrixNear(a - b, FloatMatrix(-8, -6, -4, -2, 0, 2, 4, 6, 8), 0.0f);
    ExpectMatrixNear(-a, FloatMatrix(-1, -2, -3, -4, -5, -6, -7, -8, -9), 0.0f);
    ExpectMatrixNear(a * 2.0f, FloatMatrix(2, 4, 6, 8, 10, 12, 14, 16, 18), 0.0f);
    ExpectMatrixNear(a / 2.0f, FloatMatrix(0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f), 0.0f);

    // (a + b − a) × 3 ÷ 3 must give b back exactly, since the tolerance is 0.
    FloatMatrix c = a;
    c += b;
    c -= a;
    c *= 3.0f;
    c /= 3.0f;
    ExpectMatrixNear(c, b, 0.0f);

    EXPECT_EQ(a.Elem(0, 2), 3.0f);
    EXPECT_EQ(a.Elem(2, 1), 8.0f);
    c.Elem(1, 0) = 42.0f;
    // Elem returns a reference, so writing through Elem(1, 0) shows up in the named field m10.
    EXPECT_EQ(c.m10, 42.0f);
    // Nothing set means zeros, not garbage.
    ExpectMatrixNear(FloatMatrix(), FloatMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0), 0.0f);
}
