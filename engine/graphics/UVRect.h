/*
 * Holds a frame's texture rectangle as four floats. Frame rectangles are stored in this form
 * inside image blocks, so its 16-byte size must not change.
 */
#pragma once

namespace zq::graphics {

// A rectangle in texture space (0..1): left, top, right, bottom.
struct UVRect {
    float u1 = 0.0f;
    float v1 = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;

    UVRect() = default;
    UVRect(float left, float top, float right, float bottom) : u1(left), v1(top), u2(right), v2(bottom) {}

    bool operator==(const UVRect& o) const { return u1 == o.u1 && v1 == o.v1 && u2 == o.u2 && v2 == o.v2; }
    bool operator!=(const UVRect& o) const { return !(*this == o); }
};

static_assert(sizeof(UVRect) == 16, "frame rectangles are stored as four floats");

} // namespace zq::graphics
