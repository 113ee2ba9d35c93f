#pragma once

#include "engine/graphics/Renderer.h"

namespace zq::graphics {

// Saves the renderer's whole drawing state for a scope: nested drawing (a widget's children, a
// clip's objects) changes what it likes and the state comes back when the scope ends.
class RenderStateGuard {
public:
    explicit RenderStateGuard(CRenderer& renderer) : m_Renderer(renderer) { m_Renderer.PushState(); }
    ~RenderStateGuard() { m_Renderer.PopState(); }

    RenderStateGuard(const RenderStateGuard&) = delete;
    RenderStateGuard& operator=(const RenderStateGuard&) = delete;

private:
    CRenderer& m_Renderer;
};

} // namespace zq::graphics
