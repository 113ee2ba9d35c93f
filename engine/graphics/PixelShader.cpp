/*
 * Compiles pixel shaders from pack files and keeps their device objects in a process-wide registry
 * keyed by the compiled code. LoadShader compiles, creates the device shader and registers it.
 * Release removes the entry and its reference before letting the code go. ReleaseDeviceShaders and
 * RecreateDeviceShaders walk the whole registry around a device change, so every loaded shader
 * follows the device without its owner doing anything.
 */
#include "engine/graphics/PixelShader.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/graphics/Direct3D.h"

#include <cstdint>
#include <map>

namespace zq::graphics {

using namespace platform::gfx;

namespace {

const char* kChannel = "graphics";

// Compiled code -> its device shader (null while released). Each entry holds one reference.
std::map<const CGfxBuffer*, CGfxPixelShader*>& Registry()
{
    // A function-local static, built on the first call.
    static std::map<const CGfxBuffer*, CGfxPixelShader*> registry;
    return registry;
}

// The device shader of the code, or null (logged) when the device refuses it.
CGfxPixelShader* CreateDeviceShader(CGfxDevice& device, const CGfxBuffer& code)
{
    CGfxPixelShader* shader = nullptr;
    if (Failed(device.CreatePixelShader(code.GetBufferPointer(), code.GetBufferSize(), &shader))) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "CreatePixelShader failed");
        return nullptr;
    }
    return shader;
}

} // namespace

CPixelShader::~CPixelShader()
{
    Release();
}

bool CPixelShader::LoadShader(const char* path, const char* function, const char* profile)
{
    Release();
    CGfxDevice* device = CDirect3D::Instance().GetDevice();
    if (!device || !path)
        return false;

    core::CGamePack& pack = core::CGamePack::Instance();
    size_t size = 0;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data)
        return false;
    CGfxBuffer* errors = nullptr;
    bool compiled = false;
    // The compiler takes a 32-bit length, so a larger file is refused rather than cut short.
    if (size > UINT32_MAX)
        diag::CLog::Instance().Print(kChannel, diag::LogError, "LoadShader failed: %s is too large", path);
    else
        compiled = CDirect3D::Instance().CompileShader(reinterpret_cast<const char*>(data),
                                                       static_cast<uint32_t>(size), function, profile,
                                                       &m_Code, &errors, &m_ConstantTable);
    // The text is only needed for compiling, so it goes back to the pack whatever the outcome.
    pack.ReleaseFileData(data);

    if (!compiled) {
        if (errors) {
            diag::CLog::Instance().Print(kChannel, diag::LogError, "LoadShader failed: %s",
                                         static_cast<const char*>(errors->GetBufferPointer()));
            errors->Release();
        }
        return false;
    }
    if (errors)
        errors->Release();

    // On failure m_Code stays loaded but unregistered: GetDeviceShader then gives null, and
    // Release still frees the code.
    CGfxPixelShader* shader = CreateDeviceShader(*device, *m_Code);
    if (!shader)
        return false;
    // Keyed by the code buffer, whose address stays unique while the buffer is held.
    Registry()[m_Code] = shader;
    return true;
}

void CPixelShader::Release()
{
    if (m_ConstantTable) {
        m_ConstantTable->Release();
        m_ConstantTable = nullptr;
    }
    if (!m_Code)
        return;
    // The entry goes before the code is released, so a later buffer at the same address never
    // finds a stale entry.
    auto it = Registry().find(m_Code);
    if (it != Registry().end()) {
        if (it->second)
            it->second->Release();
        Registry().erase(it);
    }
    m_Code->Release();
    m_Code = nullptr;
}

CGfxPixelShader* CPixelShader::GetDeviceShader() const
{
    if (!m_Code)
        return nullptr;
    auto it = Registry().find(m_Code);
    return it != Registry().end() ? it->second : nullptr;
}

void CPixelShader::SetDefaults()
{
    CGfxDevice* device = CDirect3D::Instance().GetDevice();
    if (device && m_ConstantTable)
        m_ConstantTable->SetDefaults(device);
}

void ReleaseDeviceShaders()
{
    // Entries stay so that RecreateDeviceShaders can rebuild from their code.
    for (auto& entry : Registry()) {
        if (entry.second) {
            entry.second->Release();
            entry.second = nullptr;
        }
    }
}

void RecreateDeviceShaders()
{
    CGfxDevice* device = CDirect3D::Instance().GetDevice();
    if (!device)
        return;
    for (auto& entry : Registry()) {
        // One still held here belongs to a device that is gone (released without
        // ReleaseDeviceShaders): it is cut loose from it and only needs letting go.
        if (entry.second)
            entry.second->Release();
        entry.second = CreateDeviceShader(*device, *entry.first);
    }
}

size_t GetRegisteredShaderCount()
{
    return Registry().size();
}

} // namespace zq::graphics
