#pragma once

#include "engine/platform/gfx/GfxBuffer.h"
#include "engine/platform/gfx/GfxConstantTable.h"
#include "engine/platform/gfx/GfxPixelShader.h"

namespace zq::graphics {

// A pixel shader compiled at run time from shader text in the resource pack (GLSL fragment code
// in this build). Made current with CRenderer::SetPixelShader; every draw then hands the device
// object to the device layer. The device objects live in one process-wide registry, keyed by the
// compiled code, so that they can be released and made again with the other device resources.
// Main thread only.
class CPixelShader
{
public:
    CPixelShader() = default;
    virtual ~CPixelShader();
    CPixelShader(const CPixelShader&) = delete;
    CPixelShader& operator=(const CPixelShader&) = delete;

    // Compiles the file with the entry function and profile and creates its device shader. False
    // without a device, for a missing file, and (logged) when compilation or creation fails.
    bool LoadShader(const char* path, const char* function, const char* profile);
    // Back to unloaded: constant table, registered device shader and code are given up.
    void Release();
    // Null when not loaded, when the device shader could not be created, or while device shaders
    // are released.
    platform::gfx::CGfxPixelShader* GetDeviceShader() const;
    // The constant table's default values into the device's constant registers.
    void SetDefaults();

    // For tests and tools.
    const platform::gfx::CGfxBuffer* GetCode() const { return m_Code; }
    const platform::gfx::CGfxConstantTable* GetConstantTable() const { return m_ConstantTable; }

private:
    platform::gfx::CGfxBuffer* m_Code = nullptr;
    platform::gfx::CGfxConstantTable* m_ConstantTable = nullptr;
};

// Releases every registered device shader; the entries stay, holding none (a full device release).
void ReleaseDeviceShaders();
// Creates every registered shader's device shader again from its code once a new device exists;
// an entry that fails holds none ("CreatePixelShader failed"). Nothing without a device.
void RecreateDeviceShaders();
// Entries in the registry (for tests).
size_t GetRegisteredShaderCount();

} // namespace zq::graphics
