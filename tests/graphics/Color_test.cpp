/*
 * Checks the Color value type: default opaque white, the packed ARGB constructor and its round
 * trip through ToARGB, the four-argument constructor that takes alpha first, modulation and Clamp.
 */
#include "engine/graphics/Color.h"

#include <gtest/gtest.h>

using zq::graphics::Color;

namespace {

void ExpectComponents(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

} // namespace

TEST(Color, ConstructorsAndPackedForm)
{
    ExpectComponents(Color(), 255, 255, 255, 255);
    // The packed form is read as 0xAARRGGBB.
    ExpectComponents(Color(0x80102030u), 0x10, 0x20, 0x30, 0x80);
    ExpectComponents(Color(1, 2, 3, 4), 2, 3, 4, 1); // alpha first
    ExpectComponents(Color(2, 3, 4), 2, 3, 4, 255);
    EXPECT_EQ(Color().ToARGB(), 0xFFFFFFFFu);

    const uint32_t packed[] = {0x00000000u, 0xFFFFFFFFu, 0x80102030u, 0x01FEDCBAu, 0xFF000000u, 0x7F808080u};
    for (uint32_t v : packed)
        EXPECT_EQ(Color(v).ToARGB(), v) << std::hex << v;

    // Components outside 0..255 are not masked when packing.
    EXPECT_EQ(Color(0, 256, 0, 0).ToARGB(), 0x01000000u);
}

TEST(Color, ModulationTruncatesThenClamps)
{
    struct Case {
        Color a, b, expected;
    };
    // Each expected component is the product over 255 cut toward zero, then held to 0..255: 128 x
    // 128 / 255 = 64.25 gives 64, and 510 x 128 / 255 = 256 gives 255.
    const Case cases[] = {
        {Color(255, 255, 128, 0), Color(128, 128, 128, 128), Color(128, 128, 64, 0)},
        {Color(0x80402010u), Color(), Color(0x80402010u)},
        {Color(0x80402010u), Color(0u), Color(0u)},
        {Color(255, 300, 510, -20), Color(255, 255, 128, 255), Color(255, 255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a.ToARGB() << " * " << c.b.ToARGB());
        EXPECT_EQ(c.a * c.b, c.expected);
        Color m = c.a;
        m *= c.b;
        EXPECT_EQ(m, c.expected);
    }
}

TEST(Color, ClampLimitsEveryComponent)
{
    // Alpha -1 becomes 0 and red 300 becomes 255.
    Color c(-1, 300, 255, 0);
    c.Clamp();
    ExpectComponents(c, 255, 255, 0, 0);
    EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
}
