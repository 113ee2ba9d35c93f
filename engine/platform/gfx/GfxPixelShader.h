#pragma once

#include "engine/platform/gfx/GfxResource.h"
#include "engine/platform/gfx/ShaderText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::platform::gfx {

// A pixel shader made on a device from compiled code. It keeps its code, so that a device whose
// context was lost can build it again; it survives resets like a managed texture.
class CGfxPixelShader : public CGfxResource
{
public:
    // Number of the shader in its device's call log ("ps<N>").
    uint32_t GetId() const { return m_Id; }
    const std::string& GetCode() const { return m_Code; }
    // The uniforms the code declares, with the registers and samplers they read.
    const std::vector<ShaderConstant>& GetConstants() const { return m_Constants; }

    // Backend bookkeeping: its object name and where each constant's value goes in it.
    struct BackendData
    {
        uintptr_t object = 0;
        std::vector<int32_t> locations;
    };
    BackendData& Backend() { return m_Backend; }

private:
    friend class CGfxDevice;

    CGfxPixelShader(CGfxDevice* device, uint32_t id, std::string code, std::vector<ShaderConstant> constants)
        : CGfxResource(device), m_Id(id), m_Code(std::move(code)), m_Constants(std::move(constants))
    {
    }
    ~CGfxPixelShader() override;

    uint32_t m_Id;
    std::string m_Code;
    std::vector<ShaderConstant> m_Constants;
    BackendData m_Backend;
};

} // namespace zq::platform::gfx
