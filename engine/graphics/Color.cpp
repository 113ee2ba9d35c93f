#include "engine/graphics/Color.h"

namespace zq::graphics {

namespace {

int16_t ClampComponent(int v)
{
    return static_cast<int16_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Clamped before narrowing so products beyond 16 bits cannot wrap around.
int16_t Modulate(int16_t c, int16_t o)
{
    return ClampComponent(static_cast<int>(static_cast<double>(c) * static_cast<double>(o) / 255.0));
}

// In double and clamped before narrowing, so no factor can overflow the conversion.
int16_t Scale(int16_t c, float k)
{
    const double v = static_cast<double>(c) * static_cast<double>(k);
    if (!(v > 0.0))
        return 0;
    return static_cast<int16_t>(v > 255.0 ? 255.0 : v);
}

} // namespace

Color::Color(uint32_t argb)
    : r(static_cast<int16_t>((argb >> 16) & 0xFF)),
      g(static_cast<int16_t>((argb >> 8) & 0xFF)),
      b(static_cast<int16_t>(argb & 0xFF)),
      a(static_cast<int16_t>((argb >> 24) & 0xFF))
{
}

Color::Color(int alpha, int red, int green, int blue)
    : r(static_cast<int16_t>(red)), g(static_cast<int16_t>(green)), b(static_cast<int16_t>(blue)),
      a(static_cast<int16_t>(alpha))
{
}

Color::Color(int red, int green, int blue)
    : r(static_cast<int16_t>(red)), g(static_cast<int16_t>(green)), b(static_cast<int16_t>(blue)), a(255)
{
}

uint32_t Color::ToARGB() const
{
    // Unsigned so that shifting alpha into the top byte is defined.
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8
         | static_cast<uint32_t>(b);
}

void Color::Clamp()
{
    r = ClampComponent(r);
    g = ClampComponent(g);
    b = ClampComponent(b);
    a = ClampComponent(a);
}

Color Color::operator*(const Color& o) const
{
    Color c = *this;
    return c *= o;
}

Color& Color::operator*=(const Color& o)
{
    r = Modulate(r, o.r);
    g = Modulate(g, o.g);
    b = Modulate(b, o.b);
    a = Modulate(a, o.a);
    return *this;
}

Color Color::operator+(const Color& o) const
{
    // Clamped in int: members held beyond 0..255 could overflow 16 bits.
    Color c;
    c.r = ClampComponent(r + o.r);
    c.g = ClampComponent(g + o.g);
    c.b = ClampComponent(b + o.b);
    c.a = ClampComponent(a + o.a);
    return c;
}

Color Color::operator-(const Color& o) const
{
    Color c;
    c.r = ClampComponent(r - o.r);
    c.g = ClampComponent(g - o.g);
    c.b = ClampComponent(b - o.b);
    c.a = ClampComponent(a - o.a);
    return c;
}

Color Color::operator*(float k) const
{
    Color c;
    c.r = Scale(r, k);
    c.g = Scale(g, k);
    c.b = Scale(b, k);
    c.a = Scale(a, k);
    return c;
}

} // namespace zq::graphics
