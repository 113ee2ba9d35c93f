#pragma once

#include <cstdint>

namespace zq::graphics {

// A colour whose components are nominally 0..255 but held signed so arithmetic can overshoot
// before Clamp. The packed form is 0xAARRGGBB.
struct Color {
    int16_t r = 255;
    int16_t g = 255;
    int16_t b = 255;
    int16_t a = 255;

    Color() = default;
    explicit Color(uint32_t argb);
    // Components in the order alpha, red, green, blue.
    Color(int alpha, int red, int green, int blue);
    // Opaque.
    Color(int red, int green, int blue);

    // Packed without masking: components are expected to be within 0..255 already.
    uint32_t ToARGB() const;

    void Clamp();

    // Modulation: each component times the other's over 255, truncated, then clamped.
    Color operator*(const Color& o) const;
    Color& operator*=(const Color& o);
    // Member-wise, then clamped.
    Color operator+(const Color& o) const;
    Color operator-(const Color& o) const;
    // Each member times the factor, truncated toward zero, then clamped (NaN gives 0).
    Color operator*(float k) const;

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

} // namespace zq::graphics
