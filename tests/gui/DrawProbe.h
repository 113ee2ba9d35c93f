#pragma once

// What a widget puts on the recording device when drawn: the screen rectangle and colour of each
// quad, in drawing order, for checking where things land and what covers what.

#include "graphics/GraphicsTestSupport.h"

#include "engine/graphics/Renderer.h"
#include "engine/gui/BaseWidget.h"

#include <algorithm>
#include <vector>

namespace guitest {

struct DrawnQuad {
    float left, top, right, bottom;
    uint32_t color;
    bool Covers(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Needs the recording device of zqtest::RecordingDeviceTest.
inline std::vector<DrawnQuad> DrawnQuads(zq::gui::CBaseWidget& widget)
{
    zq::graphics::CRenderer renderer;
    renderer.SetSourceResolution(1024, 768);
    EXPECT_TRUE(renderer.InitWindow(false, true, 1024, 768));
    EXPECT_TRUE(renderer.BeginScene());
    zq::platform::gfx::CRecordingDriver::Setup().log->Clear();
    widget.Draw(renderer);
    renderer.Flush();
    std::vector<DrawnQuad> out;
    for (const auto& draw : zq::platform::gfx::CRecordingDriver::Setup().log->Draws()) {
        // Quads of one texture come batched: six vertices (two triangles) each.
        const size_t step = draw.vertices.size() % 6 == 0 ? 6 : draw.vertices.size();
        for (size_t first = 0; first + step <= draw.vertices.size() && step > 0; first += step) {
            DrawnQuad q{1e9f, 1e9f, -1e9f, -1e9f, draw.vertices[first].diffuse};
            for (size_t i = first; i < first + step; ++i) {
                const auto& v = draw.vertices[i];
                q.left = std::min(q.left, v.x + 0.5f);
                q.right = std::max(q.right, v.x + 0.5f);
                q.top = std::min(q.top, v.y + 0.5f);
                q.bottom = std::max(q.bottom, v.y + 0.5f);
            }
            out.push_back(q);
        }
    }
    renderer.EndScene();
    return out;
}

// The colour of the front-most draw over the point, 0 when nothing covers it.
inline uint32_t ColorAt(const std::vector<DrawnQuad>& quads, float x, float y)
{
    uint32_t color = 0;
    for (const DrawnQuad& q : quads)
        if (q.Covers(x, y))
            color = q.color;
    return color;
}

// The front-most draw over the point; an empty quad at (0, 0) when nothing covers it. Textured
// draws carry white: which widget drew is told by where the quad lies (DrawnBy).
inline DrawnQuad FrontQuadAt(const std::vector<DrawnQuad>& quads, float x, float y)
{
    DrawnQuad front{0, 0, 0, 0, 0};
    for (const DrawnQuad& q : quads)
        if (q.Covers(x, y))
            front = q;
    return front;
}

// Whether the quad lies inside the widget's screen rectangle (its drawing or a child's).
inline bool DrawnBy(const DrawnQuad& q, const zq::gui::CBaseWidget& widget)
{
    const zq::misc::Vector<float> at = widget.GetAbsPos(true);
    const zq::misc::Vector<float> size = widget.GetSize();
    return q.right > q.left && q.left >= at.x && q.top >= at.y && q.right <= at.x + size.x &&
           q.bottom <= at.y + size.y;
}

} // namespace guitest
