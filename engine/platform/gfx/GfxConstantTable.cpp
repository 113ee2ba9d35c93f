/*
 * Builds a reference-counted table that owns a shader's constant list and can write the float
 * defaults into the device's pixel-shader registers, one register per entry.
 */
#include "engine/platform/gfx/GfxConstantTable.h"

#include "engine/platform/gfx/GfxDevice.h"

namespace zq::platform::gfx {

CGfxConstantTable* CGfxConstantTable::Create(std::vector<ShaderConstant> constants)
{
    CGfxConstantTable* table = new CGfxConstantTable();
    table->m_Constants = std::move(constants);
    return table;
}

uint32_t CGfxConstantTable::Release()
{
    const uint32_t left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

Result CGfxConstantTable::SetDefaults(CGfxDevice* device) const
{
    if (!device)
        return D3DERR_INVALIDCALL;
    for (const ShaderConstant& c : m_Constants) {
        // Only Float4 entries that carry a default are written; other entries are skipped without
        // error, and the first device failure stops the loop.
        if (c.set != ShaderConstant::Float4 || !c.hasDefault)
            continue;
        const Result r = device->SetPixelShaderConstantF(c.index, c.defaults, 1);
        if (Failed(r))
            return r;
    }
    return D3D_OK;
}

} // namespace zq::platform::gfx
