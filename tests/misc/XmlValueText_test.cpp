/*
 * Tests the text forms the engine writes for XML values (floats, vectors, rectangles, polygons,
 * ints, booleans and colours), comparing each one byte for byte. A float prints with no decimals
 * when its fraction is zero and with exactly three when it is not, even if those three round to
 * zero. A colour prints as its packed 32-bit value read as a signed decimal. The last test holds
 * two results at once, so each returned XmlValueText must keep its own text.
 */
#include "engine/misc/XmlValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace zq::misc;

TEST(XmlValueText, FloatsHaveNoOrThreeDecimals)
{
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {2.0f, "2"},       {2.5f, "2.500"},     {-0.25f, "-0.250"}, {0.0001f, "0.000"}, {0.0f, "0"},
        {-3.0f, "-3"},     {1.0006f, "1.001"},  {1e20f, "100000002004087734272"},
        {-0.0f, "-0"},
        // The fraction is measured in thousandths as a float, so 0.0000001 is not zero.
        {1e-7f, "0.000"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FloatToText(c.value), c.text) << c.value;
}

TEST(XmlValueText, CompositeValuesFormatEachPart)
{
    EXPECT_STREQ(VectorToText(Vector<float>(3.5f, 2.0f)), "3.500 2");
    EXPECT_STREQ(VectorToText(Vector<int>(-1, 7)), "-1 7");
    EXPECT_STREQ(VectorToText(Vector<short>(-32768, 32767)), "-32768 32767");
    EXPECT_STREQ(RectToText(Rect<float>(1.0f, 2.25f, 100.0f, -0.5f)), "1 2.250 100 -0.500");
    Poly<4> poly;
    for (unsigned i = 0; i < 4; ++i)
        poly.points[i] = Vector<float>(static_cast<float>(i), static_cast<float>(i) + 0.5f);
    EXPECT_STREQ(PolyToText(poly), "0 0.500 1 1.500 2 2.500 3 3.500");
    const float big = std::numeric_limits<float>::max();
    for (unsigned i = 0; i < 4; ++i)
        poly.points[i] = Vector<float>(-big, -big);
    // -FLT_MAX is whole, so it prints as a minus sign and 39 digits, 40 characters in all; eight
    // such numbers with seven spaces between them give 327 characters.
    EXPECT_EQ(std::string(PolyToText(poly)).size(), 8 * 40 + 7u);
    EXPECT_STREQ(IntToText(-2147483647 - 1), "-2147483648");
    EXPECT_STREQ(BoolToText(true), "true");
    EXPECT_STREQ(BoolToText(false), "false");
}

TEST(XmlValueText, ColoursAreSignedPackedDecimals)
{
    using zq::graphics::Color;
    // All bits set read as a signed int give -1, and 128 in the first component alone gives the
    // lowest int. So the first argument lands in the top byte.
    EXPECT_STREQ(ColorToText(Color(255, 255, 255, 255)), "-1");
    EXPECT_STREQ(ColorToText(Color(128, 0, 0, 0)), "-2147483648");
    EXPECT_STREQ(ColorToText(Color(127, 255, 255, 255)), "2147483647");
    EXPECT_STREQ(ColorToText(Color(0, 0, 0, 0)), "0");
    EXPECT_STREQ(ColorToText(Color(0x12345678u)), "305419896");
}

TEST(XmlValueText, TextsOutliveTheNextCall)
{
    const XmlValueText a = FloatToText(1.5f);
    const XmlValueText b = FloatToText(2.0f);
    EXPECT_STREQ(a, "1.500");
    EXPECT_STREQ(b, "2");
}
