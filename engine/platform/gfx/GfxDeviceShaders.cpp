// The pixel-shader side of CGfxDevice: compiling, creating, binding and the constant registers.
#include "engine/platform/gfx/GfxDevice.h"

#include "engine/core/Log.h"
#include "engine/platform/gfx/ShaderText.h"

#include <cstring>
#include <new>
#include <string>

namespace zq::platform::gfx {

namespace {

// Builds the shader's log name, "ps" followed by its id (id 7 gives "ps7"), or "null" when there
// is no shader, so trace lines can name a failed creation too.
std::string Name(const CGfxPixelShader* shader)
{
    return shader ? "ps" + std::to_string(shader->GetId()) : std::string("null");
}

} // namespace

Result CGfxDevice::CompileShader(const char* text, uint32_t length, const char* function, const char* profile,
                                 CGfxBuffer** code, CGfxBuffer** errors, CGfxConstantTable** constants)
{
    // Every output that was passed is cleared first, so any failure leaves it null.
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (constants)
        *constants = nullptr;
    // The code output is the only argument that must be present; without it no compiling happens
    // and the call answers D3DERR_INVALIDCALL.
    Result r = code ? D3D_OK : D3DERR_INVALIDCALL;
    std::string source;
    std::string messages;
    std::vector<ShaderConstant> table;
    // Preparing the text, scanning its constants and the backend's compile hook run in that order
    // and stop at the first that fails; each writes its diagnostics into messages, and any failure
    // becomes E_FAIL.
    if (!Failed(r) &&
        (!CShaderText::Prepare(text, length, function, profile, source, messages) ||
         !CShaderText::ScanConstants(source, table, messages) || !OnCompileShader(source, messages)))
        r = E_FAIL;
    if (!Failed(r)) {
        *code = CGfxBuffer::Create(source.data(), source.size());
        if (constants)
            *constants = CGfxConstantTable::Create(std::move(table));
    } else if (errors && !messages.empty()) {
        *errors = CGfxBuffer::Create(messages.data(), messages.size());
    }
    Trace(r, "CompileShader %s %s %u", function ? function : "null", profile ? profile : "null", length);
    return r;
}

Result CGfxDevice::CreatePixelShader(const void* code, uint32_t size, CGfxPixelShader** shader)
{
    // A failure injected by a test comes first and skips every other check.
    Result r = Injected(GfxCall::CreatePixelShader);
    if (shader)
        *shader = nullptr;
    // The code is used as text of exactly size bytes, so it must be non-empty and hold no zero
    // byte.
    if (!Failed(r) && (!shader || !code || size == 0 || std::memchr(code, 0, size)))
        r = D3DERR_INVALIDCALL;
    std::vector<ShaderConstant> table;
    if (!Failed(r)) {
        std::string messages;
        if (!CShaderText::ScanConstants(std::string(static_cast<const char*>(code), size), table, messages))
            r = D3DERR_INVALIDCALL;
    }
    // The id comes from m_NextPixelShaderId, but the counter only advances once the backend
    // accepts the shader, so the id of a rejected shader is handed out again.
    CGfxPixelShader* made = nullptr;
    if (!Failed(r)) {
        try {
            made = new CGfxPixelShader(this, m_NextPixelShaderId,
                                       std::string(static_cast<const char*>(code), size), std::move(table));
        } catch (const std::bad_alloc&) {
            r = E_OUTOFMEMORY;
        }
    }
    if (made) {
        if (OnCreatePixelShader(*made)) {
            ++m_NextPixelShaderId;
            m_LivePixelShaders[made->GetId()] = made;
            *shader = made;
        } else {
            // Clearing the device first keeps the destructor from calling PixelShaderDestroyed for
            // a shader that never entered the live map.
            made->m_Device = nullptr;
            made->Release();
            made = nullptr;
            r = D3DERR_INVALIDCALL;
        }
    }
    if (TracingOn())
        Trace(r, "CreatePixelShader %u %s", size, Name(made).c_str());
    return r;
}

Result CGfxDevice::SetPixelShader(CGfxPixelShader* shader)
{
    Result r = D3D_OK;
    // A null shader unbinds; a shader from another device is refused.
    if (shader && shader->GetDevice() != this)
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        // The new shader's reference is taken before the old one is released, so setting the
        // shader already bound cannot destroy it when the device held its last reference.
        if (shader)
            shader->AddRef();
        CGfxPixelShader* old = m_PixelShader;
        m_PixelShader = shader;
        if (old)
            old->Release();
        // Every successful set counts as a state change, even when the same shader is set again.
        ++m_StateSerial;
    }
    if (TracingOn())
        Trace(r, "SetPixelShader %s", Name(shader).c_str());
    return r;
}

Result CGfxDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    Result r = D3D_OK;
    // Each register is four floats. The bound is written as count > limit - start so start + count
    // cannot overflow: start 30 with count 3 is refused (3 > 2), while start 32 with count 0
    // passes.
    if (!data || start > kPixelShaderConstants || count > kPixelShaderConstants - start)
        r = D3DERR_INVALIDCALL;
    // A zero count passes the check but copies nothing and leaves the state serial alone.
    if (!Failed(r) && count > 0) {
        std::memcpy(m_PixelConstants[start], data, sizeof(float) * 4 * count);
        ++m_StateSerial;
    }
    Trace(r, "SetPixelShaderConstantF %u %u", start, count);
    return r;
}

Result CGfxDevice::GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) const
{
    if (!data || start > kPixelShaderConstants || count > kPixelShaderConstants - start)
        return D3DERR_INVALIDCALL;
    if (count > 0)
        std::memcpy(data, m_PixelConstants[start], sizeof(float) * 4 * count);
    return D3D_OK;
}

void CGfxDevice::PixelShaderDestroyed(CGfxPixelShader& shader)
{
    // Only a shader still in the live map gets the backend teardown and trace; an id that is no
    // longer registered returns at once.
    if (m_LivePixelShaders.erase(shader.GetId()) == 0)
        return;
    OnDestroyPixelShader(shader);
    Trace(D3D_OK, "DestroyPixelShader ps%u", shader.GetId());
}

void CGfxDevice::RebuildPixelShaders()
{
    for (auto& entry : m_LivePixelShaders) {
        CGfxPixelShader& shader = *entry.second;
        // The old backend object and locations are thrown away so OnCreatePixelShader starts from
        // the same empty state as at creation.
        shader.Backend() = CGfxPixelShader::BackendData();
        // A shader that cannot be rebuilt is only logged; it stays in the live map.
        if (!OnCreatePixelShader(shader))
            diag::CLog::Instance().Print("graphics", diag::LogError,
                                         "pixel shader %u could not be rebuilt after a device loss",
                                         shader.GetId());
    }
}

} // namespace zq::platform::gfx
