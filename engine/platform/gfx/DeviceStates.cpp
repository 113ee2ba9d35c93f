/*
 * Fills the render, texture stage and sampler tables with their starting values: each entry zero
 * first, then the Direct3D defaults set one by one.
 */
#include "engine/platform/gfx/DeviceStates.h"

namespace zq::platform::gfx {

void DeviceStates::SetDefaults()
{
    for (uint32_t& v : render)
        v = 0;
    // There is never a depth buffer, so depth testing starts off.
    render[D3DRS_ZENABLE] = 0;
    render[D3DRS_ZWRITEENABLE] = 1;
    render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    render[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    render[D3DRS_CULLMODE] = D3DCULL_CCW;
    render[D3DRS_ALPHABLENDENABLE] = 0;
    render[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    render[D3DRS_CLIPPING] = 1;
    render[D3DRS_LIGHTING] = 1;
    render[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (uint32_t s = 0; s < kMaxStages; ++s) {
        for (uint32_t& v : stage[s])
            v = 0;
        // Only stage 0 is enabled, modulating texture by current colour and taking alpha from the
        // texture, so a single-texture draw needs no stage setup.
        stage[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stage[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads its own coordinate set by default, so stage 2 uses set 2.
        stage[s][D3DTSS_TEXCOORDINDEX] = s;

        for (uint32_t& v : sampler[s])
            v = 0;
        sampler[s][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[s][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[s][3] = D3DTADDRESS_WRAP; // ADDRESSW
        // Nearest sampling with no mip filtering by default.
        sampler[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[s][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
}

} // namespace zq::platform::gfx
