/*
 * Translates the device's Direct3D render, stage and sampler states into fixed-function OpenGL
 * calls. Apply is the full pass. It sets blending and culling, then walks the texture units: it
 * decides which are enabled, binds each unit's texture or the white one, and programs its combiner
 * through ApplyCombine. The enabled units are kept in m_Enabled, so ApplyTextures can later rebind
 * textures alone; Apply must therefore run first. ApplySampling caches a packed sampler key on
 * each texture.
 */
#include "engine/platform/gfx/gl/GlStates.h"

namespace zq::platform::gfx {

namespace {

// Unknown factors give the caller's fallback. ApplyBlend passes GL_ONE for the source and GL_ZERO
// for the destination, so an unknown pair reduces to writing the source unblended.
GLenum BlendFactor(uint32_t blend, GLenum fallback)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return fallback;
    }
}

GLenum BlendEquation(uint32_t op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Only the selector bits choose the source; modifier flags are read by Operand. Stage 0 has no
// previous stage, so its current value is the diffuse colour.
GLenum Source(uint32_t arg, uint32_t stage)
{
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    case D3DTA_CURRENT:
        return stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
    default:
        return GL_PRIMARY_COLOR;
    }
}

// The alpha combiner must read an alpha operand, so alpha forces GL_SRC_ALPHA or its complement.
// D3DTA_ALPHAREPLICATE does the same in the colour combiner.
GLenum Operand(uint32_t arg, bool alpha)
{
    const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    if (alpha || (arg & D3DTA_ALPHAREPLICATE) != 0)
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

GLint Address(uint32_t mode)
{
    switch (mode) {
    case D3DTADDRESS_WRAP:
        return GL_REPEAT;
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_CLAMP_TO_EDGE;
    }
}

// Point and none sample the nearest texel; linear and the finer filters interpolate.
GLint Filter(uint32_t filter)
{
    return filter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
}

} // namespace

void CGlStates::Apply(const DeviceStates& states, CGfxTexture* const* textures, GLuint white, bool flipped,
                      bool shader)
{
    ApplyBlend(states);
    ApplyCull(states.render[D3DRS_CULLMODE], flipped);

    const uint32_t factor = states.render[D3DRS_TEXTUREFACTOR];
    // The texture factor is packed ARGB: 0x80FF0000 gives red 1.0, green 0, blue 0 and alpha
    // 128/255, about 0.5.
    const GLfloat factorColor[4] = {((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                                    (factor & 0xFF) / 255.0f, (factor >> 24) / 255.0f};
    bool enabled = true;
    for (uint32_t s = 0; s < kMaxStages; ++s) {
        const uint32_t* stage = states.stage[s];
        // Once a stage's colour operation is disabled, every later stage is treated as disabled
        // too, whatever its own state says.
        enabled = enabled && stage[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        m_Enabled[s] = enabled;
        m_Gl.ActiveTexture(GL_TEXTURE0 + s);
        // Without a shader, a disabled unit needs no texture. With one, the shader may still
        // sample it, so the bind below comes before the unit is switched off.
        if (!enabled && !shader) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        CGfxTexture* texture = textures[s];
        glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GLuint>(texture->Backend().object) : white);
        // ApplySampling sets parameters on the texture bound to the active unit, so it must follow
        // the bind.
        if (texture)
            ApplySampling(*texture, states.sampler[s]);
        if (!enabled) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factorColor);
        ApplyCombine(false, stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], s);
        // Alpha cannot be switched off alone: the stage then passes the current alpha on.
        if (stage[D3DTSS_ALPHAOP] == D3DTOP_DISABLE)
            ApplyCombine(true, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, s);
        else
            ApplyCombine(true, stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], s);
    }
    m_Gl.ActiveTexture(GL_TEXTURE0);
}

void CGlStates::ApplyTextures(const DeviceStates& states, CGfxTexture* const* textures, GLuint white, bool shader)
{
    for (uint32_t s = 0; s < kMaxStages; ++s) {
        // Apply binds on the enabled units, and on every unit for a shader.
        if (!m_Enabled[s] && !shader)
            continue;
        m_Gl.ActiveTexture(GL_TEXTURE0 + s);
        CGfxTexture* texture = textures[s];
        glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GLuint>(texture->Backend().object) : white);
        if (texture)
            ApplySampling(*texture, states.sampler[s]);
    }
    m_Gl.ActiveTexture(GL_TEXTURE0);
}

void CGlStates::ApplyBlend(const DeviceStates& states)
{
    if (states.render[D3DRS_ALPHABLENDENABLE] == 0) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(states.render[D3DRS_SRCBLEND], GL_ONE),
                BlendFactor(states.render[D3DRS_DESTBLEND], GL_ZERO));
    if (m_Gl.BlendEquation)
        m_Gl.BlendEquation(BlendEquation(states.render[D3DRS_BLENDOP]));
}

void CGlStates::ApplyCull(uint32_t mode, bool flipped)
{
    if (mode != D3DCULL_CW && mode != D3DCULL_CCW) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Windings are named as seen on screen with y down, where OpenGL's y-up reckoning calls them
    // the other way round; the back buffer is turned upside down for OpenGL, which turns them back.
    const bool cullClockwise = mode == D3DCULL_CW;
    // Traced: D3DCULL_CW with flipped gives glClockwise true and GL_CCW as the front face, so GL
    // culls its clockwise triangles. Unflipped, the same mode makes GL_CW the front.
    const bool glClockwise = flipped ? cullClockwise : !cullClockwise;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(glClockwise ? GL_CCW : GL_CW);
}

void CGlStates::ApplyCombine(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t stage)
{
    // GL_MODULATE with scale 1 is the default, covering D3DTOP_MODULATE and every operation not
    // listed below.
    GLint mode = GL_MODULATE;
    GLfloat scale = 1.0f;
    uint32_t first = arg1;
    switch (op) {
    case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        // For SELECTARG2 the second argument becomes source 0, the only source GL_REPLACE reads;
        // source 1 is still set but unused.
        first = arg2;
        break;
    case D3DTOP_MODULATE2X:
        scale = 2.0f;
        break;
    case D3DTOP_MODULATE4X:
        scale = 4.0f;
        break;
    case D3DTOP_ADD:
        mode = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        mode = GL_ADD_SIGNED;
        break;
    case D3DTOP_SUBTRACT:
        mode = GL_SUBTRACT;
        break;
    default:
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, mode);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, static_cast<GLint>(Source(first, stage)));
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB,
              static_cast<GLint>(Operand(first, alpha)));
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, static_cast<GLint>(Source(arg2, stage)));
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB,
              static_cast<GLint>(Operand(arg2, alpha)));
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

void CGlStates::ApplySampling(CGfxTexture& texture, const uint32_t* sampler)
{
    // Each of the four modes keeps its low four bits in its own nibble: address modes 1 and 3 with
    // filters 2 and 2 pack to 0x2231.
    const uint32_t key = (sampler[D3DSAMP_ADDRESSU] & 0xF) | (sampler[D3DSAMP_ADDRESSV] & 0xF) << 4 |
                         (sampler[D3DSAMP_MAGFILTER] & 0xF) << 8 | (sampler[D3DSAMP_MINFILTER] & 0xF) << 12;
    // The key is cached on the texture because these parameters belong to the texture object, not
    // the unit. An unchanged key skips four GL calls.
    if (texture.Backend().sampling == key)
        return;
    texture.Backend().sampling = key;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Address(sampler[D3DSAMP_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Address(sampler[D3DSAMP_ADDRESSV]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter(sampler[D3DSAMP_MAGFILTER]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter(sampler[D3DSAMP_MINFILTER]));
}

} // namespace zq::platform::gfx
