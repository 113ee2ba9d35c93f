#pragma once

#include "engine/graphics/UVRect.h"
#include "engine/platform/gfx/GfxTypes.h"

namespace zq::graphics {

// The one vertex format of all drawing (32 bytes): x, y in window pixels, z 0, rhw 1, diffuse
// 0xAARRGGBB, specular 0, u, v. It is the device's own, so batches go to the device as they are.
using Vertex = platform::gfx::PretransformedVertex;

constexpr uint32_t kVertexFormat = platform::gfx::kVertexFvf; // 0x1C4
constexpr uint32_t kVertexStride = sizeof(Vertex);

// Fills a vertex in design units: z 0, rhw 1, no specular.
inline void SetVertex(Vertex& v, float x, float y, float u, float tv, uint32_t color)
{
    v.x = x;
    v.y = y;
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.diffuse = color;
    v.specular = 0;
    v.u = u;
    v.v = tv;
}

// The two triangles of an axis-aligned rectangle (left, top, right, bottom) with its texture
// rectangle: six vertices.
inline void SetQuadVertices(Vertex* v, float l, float t, float r, float b, const UVRect& uv, uint32_t color)
{
    SetVertex(v[0], l, t, uv.u1, uv.v1, color);
    SetVertex(v[1], r, t, uv.u2, uv.v1, color);
    SetVertex(v[2], l, b, uv.u1, uv.v2, color);
    SetVertex(v[3], l, b, uv.u1, uv.v2, color);
    SetVertex(v[4], r, t, uv.u2, uv.v1, color);
    SetVertex(v[5], r, b, uv.u2, uv.v2, color);
}

} // namespace zq::graphics
