#pragma once

#include "engine/platform/gfx/GfxTypes.h"

namespace zq::graphics {

// The one vertex format of all drawing (32 bytes): x, y in window pixels, z 0, rhw 1, diffuse
// 0xAARRGGBB, specular 0, u, v. It is the device's own, so batches go to the device as they are.
using Vertex = platform::gfx::PretransformedVertex;

constexpr uint32_t kVertexFormat = platform::gfx::kVertexFvf; // 0x1C4
constexpr uint32_t kVertexStride = sizeof(Vertex);

} // namespace zq::graphics
