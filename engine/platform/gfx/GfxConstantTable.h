#pragma once

#include "engine/platform/gfx/GfxTypes.h"
#include "engine/platform/gfx/ShaderText.h"

#include <cstdint>
#include <vector>

namespace zq::platform::gfx {

class CGfxDevice;

// The compiler's table of a shader's uniforms and the registers they read (see ShaderConstant).
// Counted like the compiler's buffers.
class CGfxConstantTable
{
public:
    static CGfxConstantTable* Create(std::vector<ShaderConstant> constants);

    uint32_t AddRef() { return ++m_RefCount; }
    uint32_t Release();

    const std::vector<ShaderConstant>& GetConstants() const { return m_Constants; }
    // Writes every float constant's default value into its register on the device.
    Result SetDefaults(CGfxDevice* device) const;

    CGfxConstantTable(const CGfxConstantTable&) = delete;
    CGfxConstantTable& operator=(const CGfxConstantTable&) = delete;

private:
    CGfxConstantTable() = default;
    ~CGfxConstantTable() = default;

    std::vector<ShaderConstant> m_Constants;
    uint32_t m_RefCount = 1;
};

} // namespace zq::platform::gfx
