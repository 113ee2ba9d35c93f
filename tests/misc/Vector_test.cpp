/*
 * Tests the two-component Vector template: mixed int and float arithmetic, conversions between
 * element types, scalar operators, ModSqr, Dot and cross-type equality, and multiplying by a 3×3
 * float matrix. Each expected value is written out so that the truncation rule behind it can be
 * checked by hand.
 */
#include "engine/misc/Vector.h"

#include <gtest/gtest.h>

using zq::misc::FloatMatrix;
using zq::misc::MatrixScale;
using zq::misc::MatrixTranslation;
using zq::misc::Vector;

using VecF = Vector<float>;
using VecI = Vector<int>;

TEST(Vector, MixedIntFloatArithmeticFollowsEachOperandRule)
{
    struct Case {
        VecI i;
        VecF f;
        VecI intPlusFloat;  // summed in float, then truncated
        VecI intMinusFloat; // float truncated first, then subtracted
        VecF floatPlusInt;
        VecF floatMinusInt;
    };
    // First case: 5 + (-0.5) is 4.5 in float and truncates to 4, but 5 - (-0.5) truncates -0.5 to
    // 0 first and stays 5; the float results keep the fraction.
    const Case cases[] = {
        {{5, 5}, {-0.5f, -0.5f}, {4, 4}, {5, 5}, {4.5f, 4.5f}, {-5.5f, -5.5f}},
        {{5, 5}, {0.5f, 0.5f}, {5, 5}, {5, 5}, {5.5f, 5.5f}, {-4.5f, -4.5f}},
        {{-5, 2}, {0.5f, -2.75f}, {-4, 0}, {-5, 4}, {-4.5f, -0.75f}, {5.5f, -4.75f}},
        {{0, 0}, {1.9f, -1.9f}, {1, -1}, {-1, 1}, {1.9f, -1.9f}, {1.9f, -1.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "int (" << c.i.x << ", " << c.i.y << ") float (" << c.f.x << ", " << c.f.y << ")");
        EXPECT_EQ(c.i + c.f, c.intPlusFloat);
        EXPECT_EQ(c.i - c.f, c.intMinusFloat);
        EXPECT_EQ(c.f + c.i, c.floatPlusInt);
        EXPECT_EQ(c.f - c.i, c.floatMinusInt);
    }
}

TEST(Vector, ConversionsTruncateTowardZero)
{
    EXPECT_EQ(VecI(VecF(-1.7f, 2.9f)), VecI(-1, 2));
    EXPECT_EQ(VecF(VecI(-3, 4)), VecF(-3.0f, 4.0f));
    // 70000 does not fit a short; the expected 4464 is 70000 - 65536, the value wrapped modulo
    // 2^16.
    EXPECT_EQ(Vector<short>(VecI(70000, -2)), Vector<short>(4464, -2));
    // Mixed constructor arguments of a float vector.
    EXPECT_EQ(VecF(1, 2.5f), VecF(1.0f, 2.5f));
}

TEST(Vector, ScalarOperationsKeepTheElementType)
{
    // Integer division truncates toward zero, so -7 / 2 gives -3, not -4.
    EXPECT_EQ(VecI(-7, 7) / 2, VecI(-3, 3));
    EXPECT_EQ(VecF(1.0f, 3.0f) / 2, VecF(0.5f, 1.5f));
    EXPECT_EQ(VecF(1.0f, 3.0f) / 4.0f, VecF(0.25f, 0.75f));
    EXPECT_EQ(2.0f * VecF(1.5f, -1.0f), VecF(3.0f, -2.0f));
    EXPECT_EQ(3 * VecI(2, -4), VecI(6, -12));
    EXPECT_EQ(-VecI(2, -4), VecI(-2, 4));

    VecF v(1.0f, 2.0f);
    v += VecF(0.5f, 0.5f);
    v -= VecF(1.0f, 0.0f);
    EXPECT_EQ(v, VecF(0.5f, 2.5f));
}

TEST(Vector, ModSqrDotAndEquality)
{
    EXPECT_FLOAT_EQ(VecF(3.0f, 4.0f).ModSqr(), 25.0f);
    EXPECT_EQ(VecI(-3, 4).ModSqr(), 25);
    EXPECT_FLOAT_EQ(VecF(1.5f, 2.0f).Dot(VecF(2.0f, -1.0f)), 1.0f);
    // Dot with an int vector is computed in float: 1.5*2 + 2*3 = 9.
    EXPECT_FLOAT_EQ(VecF(1.5f, 2.0f).Dot(VecI(2, 3)), 9.0f);
    EXPECT_EQ(VecI(2, 3).Dot(VecI(4, -1)), 5);

    EXPECT_TRUE(VecI(1, 2) == VecF(1.0f, 2.0f));
    EXPECT_TRUE(VecF(1.0f, 2.0f) == VecI(1, 2));
    EXPECT_FALSE(VecI(1, 2) == VecF(1.0f, 2.5f));
    // Equality is exact with no tolerance, so a difference of 0.0001 counts.
    EXPECT_NE(VecF(1.0f, 2.0f), VecF(1.0f, 2.0001f));
}

TEST(Vector, MatrixTransformsAsRowVector)
{
    // Translation sits in the third row, so it moves the point.
    EXPECT_EQ(VecF(1.0f, 2.0f) * MatrixTranslation(10.0f, 20.0f), VecF(11.0f, 22.0f));
    // Arguments run row by row, so m01 = 2 and m10 = 3, and the third row and column are those of
    // the identity.
    const FloatMatrix shear(1.0f, 2.0f, 0.0f, 3.0f, 4.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(VecF(1.0f, 1.0f) * shear, VecF(4.0f, 6.0f)); // x' = x*m00 + y*m10, y' = x*m01 + y*m11
    // Integer vectors transform in float and truncate each component.
    EXPECT_EQ(VecI(1, 1) * MatrixScale(1.5f, -1.5f), VecI(1, -1));

    VecF p(2.0f, 3.0f);
    p *= MatrixScale(2.0f, 0.5f);
    EXPECT_EQ(p, VecF(4.0f, 1.5f));
}
