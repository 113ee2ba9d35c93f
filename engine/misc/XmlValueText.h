#pragma once

#include "engine/graphics/Color.h"
#include "engine/misc/Poly.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

namespace zq::misc {

// The attribute text of a value, in the forms the settings tree's typed reads take back. It holds its
// own characters, so several texts can be alive at once; it converts to const char* for Attr.
struct XmlValueText {
    static constexpr size_t kCapacity = 512;
    char text[kCapacity];

    const char* c_str() const { return text; }
    operator const char*() const { return text; }
};

// Decimals of a float's text: 0 when (x - trunc(x)) * 1000, as a float, is zero, else 3. So 2 is
// written "2", 2.5 "2.500", -0.25 "-0.250" and 0.0001 "0.000".
int FloatPrecision(float x);

// Numbers are written in the C locale's form whatever the process's locale.
XmlValueText FloatToText(float x);
XmlValueText IntToText(int x);                      // "%d"
XmlValueText BoolToText(bool x);                    // "true" / "false"
XmlValueText VectorToText(const Vector<float>& v);  // "x y", each with its own precision
XmlValueText VectorToText(const Vector<int>& v);    // "%i %i"
XmlValueText VectorToText(const Vector<short>& v);  // "%i %i"
XmlValueText RectToText(const Rect<float>& r);      // "x y width height"
XmlValueText PolyToText(const Poly<4>& p);          // the four points' x and y in order
// The packed 0xAARRGGBB value as a signed decimal: opaque white is "-1".
XmlValueText ColorToText(const graphics::Color& c);

} // namespace zq::misc
