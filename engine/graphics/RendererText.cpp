#include "engine/graphics/Renderer.h"

// RenderText and RenderString hand their text to the text layout engine, which comes with the
// fonts; their definitions live there. What the renderer itself decides for a string, where its
// layout box goes, is here.

#include <algorithm>
#include <climits>
#include <cmath>

namespace zq::graphics {

namespace {

// Toward zero, as the box's corner is an integer; a point no integer can hold ends at the nearest
// one, and one that is not a number at 0.
int Truncate(float v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp<double>(v, INT_MIN, INT_MAX));
}

} // namespace

misc::Rect<int> CRenderer::GetStringBox(float x, float y, int32_t hAnchor, int32_t vAnchor, uint32_t& flags)
{
    // The text is laid out in a box of 1000 x 1000 design units placed by the anchor.
    constexpr float kBox = 1000.0f;
    flags = 0;
    if (hAnchor == 0) {
        x -= kBox / 2.0f;
        flags |= TextCenter;
    } else if (hAnchor == 1) {
        x -= kBox;
        flags |= TextRight;
    }
    if (vAnchor == 0) {
        y -= kBox / 2.0f;
        flags |= TextMiddle;
    } else if (vAnchor == 1) {
        y -= kBox;
        flags |= TextBottom;
    }
    return misc::Rect<int>(Truncate(x), Truncate(y), 1000, 1000);
}

} // namespace zq::graphics
