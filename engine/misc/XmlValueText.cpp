/*
 * Formats numbers, vectors, rects, polygons and colours as attribute text in fixed 512-byte
 * buffers. Float lists go through Floats, which joins the values with single spaces and gives each
 * value 0 or 3 decimals by FloatPrecision. Integer forms use snprintf, which cuts the text at the
 * buffer's size.
 */
#include "engine/misc/XmlValueText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zq::misc {

namespace {

// Appends a float with its precision; to_chars is the "%.*f" of the C locale.
void AppendFloat(char*& at, char* end, float x)
{
    // end - 1 keeps a byte for the terminator. When the value does not fit, at stays put and that
    // value adds nothing.
    const auto result = std::to_chars(at, end - 1, static_cast<double>(x), std::chars_format::fixed, FloatPrecision(x));
    at = result.ec == std::errc() ? result.ptr : at;
    *at = '\0';
}

XmlValueText Floats(const float* values, size_t count)
{
    XmlValueText out;
    char* at = out.text;
    char* const end = out.text + XmlValueText::kCapacity;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            *at++ = ' ';
        AppendFloat(at, end, values[i]);
    }
    *at = '\0';
    return out;
}

} // namespace

int FloatPrecision(float x)
{
    // 1.0004f gives about 0.4, which is nonzero, so 3 decimals and "1.000"; a negative fraction
    // also counts as nonzero.
    const float fraction = static_cast<float>((x - std::trunc(x)) * 1000.0f);
    return fraction == 0.0f ? 0 : 3;
}

XmlValueText FloatToText(float x)
{
    return Floats(&x, 1);
}

XmlValueText IntToText(int x)
{
    XmlValueText out;
    std::snprintf(out.text, sizeof(out.text), "%d", x);
    return out;
}

XmlValueText BoolToText(bool x)
{
    XmlValueText out;
    std::snprintf(out.text, sizeof(out.text), "%s", x ? "true" : "false");
    return out;
}

XmlValueText VectorToText(const Vector<float>& v)
{
    // Each component is formatted separately: {2, 2.5} becomes "2 2.500".
    const float values[] = {v.x, v.y};
    return Floats(values, 2);
}

XmlValueText VectorToText(const Vector<int>& v)
{
    XmlValueText out;
    std::snprintf(out.text, sizeof(out.text), "%i %i", v.x, v.y);
    return out;
}

XmlValueText VectorToText(const Vector<short>& v)
{
    XmlValueText out;
    std::snprintf(out.text, sizeof(out.text), "%i %i", static_cast<int>(v.x), static_cast<int>(v.y));
    return out;
}

XmlValueText RectToText(const Rect<float>& r)
{
    const float values[] = {r.x, r.y, r.width, r.height};
    return Floats(values, 4);
}

XmlValueText PolyToText(const Poly<4>& p)
{
    float values[8];
    // Flattened as x0 y0 x1 y1 x2 y2 x3 y3.
    for (unsigned i = 0; i < 4; ++i) {
        values[2 * i] = p.points[i].x;
        values[2 * i + 1] = p.points[i].y;
    }
    return Floats(values, 8);
}

XmlValueText ColorToText(const graphics::Color& c)
{
    XmlValueText out;
    std::snprintf(out.text, sizeof(out.text), "%d", static_cast<int32_t>(c.ToARGB()));
    return out;
}

} // namespace zq::misc
