#pragma once

#include "engine/platform/gfx/GfxBuffer.h"
#include "engine/platform/gfx/GfxConstantTable.h"
#include "engine/platform/gfx/GfxPixelShader.h"
#include "engine/platform/gfx/GfxQuery.h"
#include "engine/platform/gfx/GfxSurface.h"
#include "engine/platform/gfx/GfxTexture.h"
#include "engine/platform/gfx/DeviceStates.h"
#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zq::platform::gfx {

class CCallLog;

// The drawing device: one window's back buffer, the textures made on it and the state drawing
// uses. This class does what every backend shares (checking arguments, keeping states, the
// textures' shadows, the lost / not-reset states, the call log); a backend supplies the On* steps.
//
// Device loss: after SimulateDeviceLoss(n, ...) the next n TestCooperativeLevel calls answer
// D3DERR_DEVICELOST, later ones D3DERR_DEVICENOTRESET until Reset succeeds. Meanwhile scenes,
// clears and draws succeed without drawing, Present answers D3DERR_DEVICELOST and Reset refuses
// with D3DERR_DEVICELOST while the device is still lost. Reset refuses with D3DERR_INVALIDCALL
// while default-pool textures (render targets) or back-buffer references are still held outside;
// it brings every state back to its default (no pixel shader, constant registers 0). A full loss
// makes Reset rebuild the backend's context, every texture from its shadow and every pixel shader
// from its code.
//
// Main thread only; a GL device expects its context to be current.
class CGfxDevice
{
public:
    virtual ~CGfxDevice();

    CGfxDevice(const CGfxDevice&) = delete;
    CGfxDevice& operator=(const CGfxDevice&) = delete;

    // Device
    Result TestCooperativeLevel();
    Result Reset(const PresentParameters& params);
    Result GetDeviceCaps(Caps* caps);
    uint32_t GetBackBufferWidth() const { return m_BackBufferWidth; }
    uint32_t GetBackBufferHeight() const { return m_BackBufferHeight; }

    // Frame
    Result BeginScene();
    Result EndScene();
    Result Present();
    // No rectangles: the whole viewport. Only D3DCLEAR_TARGET is possible (there is no depth buffer).
    Result Clear(uint32_t rectCount, const ClearRect* rects, uint32_t flags, uint32_t color, float z,
                 uint32_t stencil);
    // Clips drawing and clearing; positions stay in render-target pixels.
    Result SetViewport(const Viewport& viewport);
    Result GetViewport(Viewport* viewport) const;

    // States
    Result SetRenderState(uint32_t state, uint32_t value);
    Result GetRenderState(uint32_t state, uint32_t* value) const;
    Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    Result GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
    Result SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    Result GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const;
    // The device holds a reference on the bound texture until it is replaced.
    Result SetTexture(uint32_t stage, CGfxTexture* texture);
    CGfxTexture* GetTexture(uint32_t stage) const { return stage < kMaxStages ? m_Textures[stage] : nullptr; }
    Result SetFVF(uint32_t fvf);
    uint32_t GetFVF() const { return m_Fvf; }

    // Pixel shaders. The compiler takes GLSL fragment text (see CShaderText for the profiles and the
    // entry function); it needs the device because the driver's own compiler checks the text. On
    // failure the errors buffer, when asked for, holds the compiler's messages. Code and constant
    // table are handed out with one reference each.
    Result CompileShader(const char* text, uint32_t length, const char* function, const char* profile,
                         CGfxBuffer** code, CGfxBuffer** errors, CGfxConstantTable** constants);
    Result CreatePixelShader(const void* code, uint32_t size, CGfxPixelShader** shader);
    // Null goes back to the fixed-function stages. The device holds a reference on the bound shader.
    Result SetPixelShader(CGfxPixelShader* shader);
    CGfxPixelShader* GetPixelShader() const { return m_PixelShader; }
    // Four floats per register, kPixelShaderConstants registers; all 0 after creation and reset.
    Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count);
    Result GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) const;

    // Draws from the caller's memory; the format must be kVertexFvf with a stride of 32, inside a
    // scene.
    Result DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                           uint32_t stride);

    // Resources. Textures have one level; render targets are 32-bit, in the default pool.
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                         Pool pool, CGfxTexture** texture);
    // Only event queries; a null out pointer asks whether the type is supported.
    Result CreateQuery(uint32_t type, CGfxQuery** query);
    Result GetBackBuffer(uint32_t index, CGfxSurface** surface);
    Result GetRenderTarget(uint32_t index, CGfxSurface** surface);
    // Index 0 only; selecting a target makes the viewport the whole target.
    Result SetRenderTarget(uint32_t index, CGfxSurface* surface);

    // The pixels of the back buffer or of a render-target texture's surface, top row first, as
    // 0xAARRGGBB (the back buffer reads opaque). For tests and screenshots.
    Result ReadSurfacePixels(CGfxSurface* surface, std::vector<uint32_t>& pixels);

    // Test hooks
    void SimulateDeviceLoss(uint32_t lostTests, bool recreateContext);
    // The next `times` calls of the operation fail with the result and do nothing else.
    void InjectFailure(GfxCall call, Result result, uint32_t times = 1);
    void SetCallLog(std::shared_ptr<CCallLog> log) { m_Log = std::move(log); }
    CCallLog* GetCallLog() const { return m_Log.get(); }
    size_t GetLiveTextureCount() const { return m_LiveTextures.size(); }
    size_t GetLivePixelShaderCount() const { return m_LivePixelShaders.size(); }
    bool IsInScene() const { return m_InScene; }
    bool IsLost() const { return m_Loss != LossState::None; }

protected:
    CGfxDevice() = default;

    // Unbinds everything and cuts every texture and query still alive loose from the device, freeing
    // their backend objects. A backend's destructor calls it while its context still exists.
    void Shutdown();

    // Sets the back-buffer size from the parameters (the drawable size when windowed and 0), the
    // states to their defaults and the viewport to the whole back buffer. Backends call it once
    // they can draw.
    void InitFrameState(const PresentParameters& params);

    // What drawing needs to know.
    const DeviceStates& States() const { return m_States; }
    // Changes whenever a state, a bound texture or the render target changes.
    uint32_t StateSerial() const { return m_StateSerial; }
    // Changes with every texture binding (which changes the state serial too): when both moved by
    // the same amount, only textures were bound since.
    uint32_t TextureSerial() const { return m_TextureSerial; }
    const Viewport& CurrentViewport() const { return m_Viewport; }
    // The texture drawn into, null for the back buffer.
    CGfxTexture* CurrentTargetTexture() const { return m_Target ? m_Target->GetTexture() : nullptr; }
    uint32_t CurrentTargetWidth() const;
    uint32_t CurrentTargetHeight() const;

    // Backend steps. Textures: create the device object (filled from the shadow), send the shadow
    // again, read a render target's pixels into the shadow, free the object.
    virtual bool OnCreateTexture(CGfxTexture& texture) = 0;
    virtual void OnUploadTexture(CGfxTexture& texture) = 0;
    virtual bool OnReadTexture(CGfxTexture& texture) = 0;
    virtual void OnDestroyTexture(CGfxTexture& texture) = 0;
    // Rectangles already clipped to the viewport, never empty.
    virtual void OnClear(const std::vector<ClearRect>& rects, uint32_t color) = 0;
    virtual void OnDraw(uint32_t primitiveType, const PretransformedVertex* vertices, uint32_t count) = 0;
    virtual void OnSetRenderTarget(CGfxTexture* texture) = 0;
    virtual Result OnPresent() = 0;
    // With recreateContext the backend drops every object of the old context unfreed; the device
    // then creates and uploads every texture again.
    virtual bool OnReset(const PresentParameters& params, bool recreateContext) = 0;
    virtual void OnDrawableSize(uint32_t& width, uint32_t& height) = 0;
    virtual bool OnReadBackBuffer(std::vector<uint32_t>& pixels) = 0;
    virtual uint32_t OnMaxTextureSize() = 0;
    virtual uintptr_t OnIssueQuery(uintptr_t previous) = 0;
    virtual bool OnQueryDone(uintptr_t handle, bool flush) = 0;
    // Blocks until the marker is passed or the time is up.
    virtual void OnWaitQuery(uintptr_t handle, uint32_t milliseconds) = 0;
    virtual void OnDestroyQuery(uintptr_t handle) = 0;

    // Shaders: check a prepared fragment source (false with the messages), build a shader's object
    // from its code (false when it cannot be built, with the reason logged), free it.
    virtual bool OnCompileShader(const std::string& source, std::string& errors) = 0;
    virtual bool OnCreatePixelShader(CGfxPixelShader& shader) = 0;
    virtual void OnDestroyPixelShader(CGfxPixelShader& shader) = 0;
    const float* PixelShaderConstant(uint32_t index) const { return m_PixelConstants[index]; }

    // Adds a line to the call log when there is one.
    void Trace(Result result, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

private:
    friend class CGfxTexture;
    friend class CGfxQuery;
    friend class CGfxPixelShader;
    friend class CGfxSurface;

    enum class LossState
    {
        None,
        Lost,
        NotReset
    };

    // Takes one injected failure of the call, or D3D_OK.
    Result Injected(GfxCall call);
    void DropBindings();
    bool Drawing() const { return m_Loss == LossState::None; }

    // Called by the resources.
    void TextureDestroyed(CGfxTexture& texture);
    void TextureUnlocked(CGfxTexture& texture);
    bool RefreshTarget(CGfxTexture& texture);
    void QueryDestroyed(CGfxQuery& query);
    void PixelShaderDestroyed(CGfxPixelShader& shader);
    // Builds every live shader's object again in a new context.
    void RebuildPixelShaders();
    Result IssueQuery(CGfxQuery& query, uint32_t flags);
    Result QueryData(CGfxQuery& query, uint32_t flags);
    void WaitQuery(CGfxQuery& query, uint32_t milliseconds);
    bool TracingOn() const { return m_Log != nullptr; }

    DeviceStates m_States;
    uint32_t m_StateSerial = 1;
    uint32_t m_TextureSerial = 0;
    uint32_t m_Fvf = 0;
    CGfxTexture* m_Textures[kMaxStages] = {};
    CGfxSurface m_BackBuffer{this};
    CGfxSurface* m_Target = &m_BackBuffer; // a texture's surface holds a reference on its texture
    Viewport m_Viewport;
    uint32_t m_BackBufferWidth = 0;
    uint32_t m_BackBufferHeight = 0;
    bool m_InScene = false;

    LossState m_Loss = LossState::None;
    uint32_t m_LostTestsLeft = 0;
    bool m_RecreateOnReset = false;

    struct Injection
    {
        Result result = D3D_OK;
        uint32_t times = 0;
    };
    Injection m_Injections[static_cast<int>(GfxCall::Count)];

    // By id, so that rebuilding after a loss goes in creation order.
    std::map<uint32_t, CGfxTexture*> m_LiveTextures;
    std::set<CGfxQuery*> m_LiveQueries;
    std::map<uint32_t, CGfxPixelShader*> m_LivePixelShaders;
    uint32_t m_NextPixelShaderId = 1;
    CGfxPixelShader* m_PixelShader = nullptr;
    float m_PixelConstants[kPixelShaderConstants][4] = {};
    uint32_t m_NextTextureId = 1;
    std::shared_ptr<CCallLog> m_Log;
};

} // namespace zq::platform::gfx
