#pragma once

#include "engine/platform/gfx/GfxTexture.h"
#include "engine/platform/gfx/DeviceStates.h"
#include "engine/platform/gfx/gl/GlFunctions.h"

#include <cstdint>

namespace zq::platform::gfx {

// Turns the device's states into fixed-function OpenGL: blend factors and operation, culling, the
// two texture stages as texture-environment combiners, and each bound texture's addressing and
// filtering. A stage without a texture samples opaque white, so a modulating stage passes the
// diffuse colour through.
class CGlStates
{
public:
    explicit CGlStates(const GlFunctions& gl) : m_Gl(gl) {}

    // flipped: drawing into the back buffer, whose rows run bottom-up in OpenGL. shader: a pixel
    // shader replaces the combiners, and samples the texture of every stage, enabled or not.
    void Apply(const DeviceStates& states, CGfxTexture* const* textures, GLuint white, bool flipped, bool shader);
    // Binds the textures again on the units Apply set up, with their sampling; everything else
    // stays as the last Apply left it.
    void ApplyTextures(const DeviceStates& states, CGfxTexture* const* textures, GLuint white, bool shader);
    // Which units Apply left enabled (texture coordinates are fed to those).
    bool UnitEnabled(uint32_t unit) const { return unit < kMaxStages && m_Enabled[unit]; }

private:
    void ApplyBlend(const DeviceStates& states);
    void ApplyCull(uint32_t mode, bool flipped);
    void ApplyCombine(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t stage);
    void ApplySampling(CGfxTexture& texture, const uint32_t* sampler);

    const GlFunctions& m_Gl;
    bool m_Enabled[kMaxStages] = {};
};

} // namespace zq::platform::gfx
