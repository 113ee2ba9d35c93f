/*
 * Destroying a pixel shader tells its device, while it still has one, to unregister it.
 */
#include "engine/platform/gfx/GfxPixelShader.h"

#include "engine/platform/gfx/GfxDevice.h"

namespace zq::platform::gfx {

CGfxPixelShader::~CGfxPixelShader()
{
    if (GetDevice())
        GetDevice()->PixelShaderDestroyed(*this);
}

} // namespace zq::platform::gfx
