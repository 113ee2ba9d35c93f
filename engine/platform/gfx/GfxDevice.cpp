/*
 * Implements the backend-independent half of the drawing device. Most public calls follow one
 * path: take an injected failure, check the arguments, update the stored state and the serial
 * counters, run the backend's On* step only while the device is drawing (not lost or awaiting
 * reset), then add a trace line. Bindings of textures, the pixel shader and a texture render
 * target hold references, and each is taken before the old one is released. Live textures, queries
 * and shaders are tracked so that Reset, Shutdown and the destructor can reach them. Loss moves
 * from Lost to NotReset through TestCooperativeLevel and back to None only through a successful
 * Reset.
 */
#include "engine/platform/gfx/GfxDevice.h"

#include "engine/core/Log.h"
#include "engine/platform/gfx/CallLog.h"
#include "engine/platform/gfx/PixelFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace zq::platform::gfx {

namespace {

// Beyond this a primitive count cannot be a real draw and its vertex count would overflow.
constexpr uint32_t kMaxPrimitiveCount = 1u << 24;

// Call-log label for a texture: "tex" plus its id (for example tex7), or "null".
std::string Name(const CGfxTexture* texture)
{
    return texture ? "tex" + std::to_string(texture->GetId()) : std::string("null");
}

// The back buffer has no texture, so it is named directly; a texture's surface takes its texture's
// name.
std::string Name(const CGfxSurface* surface)
{
    if (!surface)
        return "null";
    return surface->IsBackBuffer() ? std::string("backbuffer") : Name(surface->GetTexture());
}

// Vertices of a draw, 0 for an unknown primitive type.
uint32_t VertexCount(uint32_t type, uint32_t primitives)
{
    // For example, 4 triangles need 12 vertices as a list and 6 as a strip or fan; a line strip of
    // 3 lines needs 4.
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        // A count of 0 makes DrawPrimitiveUP reject the draw as an invalid call.
        return 0;
    }
}

} // namespace

// No backend step runs here. Live textures, queries and shaders are left with a null device
// pointer, just as CreateTexture does before releasing a texture its backend refused.
CGfxDevice::~CGfxDevice()
{
    // A backend that did not shut down is already gone: cut everything loose without its steps.
    for (auto& entry : m_LiveTextures)
        entry.second->m_Device = nullptr;
    m_LiveTextures.clear();
    for (CGfxQuery* query : m_LiveQueries) {
        query->m_Device = nullptr;
        // The backend's query objects are gone as well, so the stale handles are zeroed.
        query->m_Handle = 0;
    }
    m_LiveQueries.clear();
    for (auto& entry : m_LivePixelShaders)
        entry.second->m_Device = nullptr;
    m_LivePixelShaders.clear();
    if (CGfxPixelShader* shader = m_PixelShader) {
        m_PixelShader = nullptr;
        shader->Release();
    }
    // Stage textures and a texture render target are released only after the live maps are
    // emptied, so the device no longer tracks them.
    for (CGfxTexture*& texture : m_Textures) {
        CGfxTexture* t = texture;
        texture = nullptr;
        if (t)
            t->Release();
    }
    // Only a texture's surface holds a reference; the back buffer itself is never released.
    if (m_Target != &m_BackBuffer) {
        CGfxTexture* t = m_Target->GetTexture();
        m_Target = &m_BackBuffer;
        t->Release();
    }
}

// Unbinding comes first, so bound references are dropped and the backend is switched back to the
// back buffer. Each live resource then gets its backend destroy step, fresh empty backend data and
// a null device pointer.
void CGfxDevice::Shutdown()
{
    DropBindings();
    for (auto& entry : m_LiveTextures) {
        OnDestroyTexture(*entry.second);
        entry.second->m_Device = nullptr;
        entry.second->Backend() = CGfxTexture::BackendData();
    }
    m_LiveTextures.clear();
    for (CGfxQuery* query : m_LiveQueries) {
        // A query that was never issued while drawing has handle 0 and so has no backend object to
        // destroy.
        if (query->m_Handle)
            OnDestroyQuery(query->m_Handle);
        query->m_Device = nullptr;
        query->m_Handle = 0;
    }
    m_LiveQueries.clear();
    for (auto& entry : m_LivePixelShaders) {
        OnDestroyPixelShader(*entry.second);
        entry.second->m_Device = nullptr;
        entry.second->Backend() = CGfxPixelShader::BackendData();
    }
    m_LivePixelShaders.clear();
}

void CGfxDevice::Trace(Result result, const char* fmt, ...)
{
    // Without a call log, no formatting is done; callers that build texture names check TracingOn
    // first to skip that work as well.
    if (!m_Log)
        return;
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    // The line is cut at 255 characters by vsnprintf.
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    std::string line(buffer);
    // A failing or non-OK result is appended in hex; for example, a result of 0x10 adds " = 10".
    if (result != D3D_OK) {
        std::snprintf(buffer, sizeof(buffer), " = %x", static_cast<uint32_t>(result));
        line += buffer;
    }
    m_Log->Add(std::move(line));
}

Result CGfxDevice::Injected(GfxCall call)
{
    // Each call consumes one injection until times reaches 0. For example, after
    // InjectFailure(Present, r, 2), the next two Present calls return r and the third runs
    // normally.
    Injection& injection = m_Injections[static_cast<int>(call)];
    if (injection.times == 0)
        return D3D_OK;
    --injection.times;
    return injection.result;
}

void CGfxDevice::InjectFailure(GfxCall call, Result result, uint32_t times)
{
    // Replaces any pending injection for this call; a times of 0 cancels it.
    m_Injections[static_cast<int>(call)] = {result, times};
}

void CGfxDevice::SimulateDeviceLoss(uint32_t lostTests, bool recreateContext)
{
    m_Loss = LossState::Lost;
    m_LostTestsLeft = lostTests;
    // The recreate request is sticky. A later loss without it still rebuilds at the next
    // successful Reset, which is the only place the flag is cleared.
    m_RecreateOnReset = m_RecreateOnReset || recreateContext;
    Trace(D3D_OK, "SimulateDeviceLoss %u %d", lostTests, recreateContext ? 1 : 0);
}

void CGfxDevice::InitFrameState(const PresentParameters& params)
{
    uint32_t width = params.backBufferWidth;
    uint32_t height = params.backBufferHeight;
    // Each zero dimension is taken from the backend's drawable separately; for example, 800x0 with
    // a 1024x768 drawable gives 800x768.
    if (width == 0 || height == 0) {
        uint32_t w = 0, h = 0;
        OnDrawableSize(w, h);
        if (width == 0)
            width = w;
        if (height == 0)
            height = h;
    }
    m_BackBufferWidth = width;
    m_BackBufferHeight = height;
    m_States.SetDefaults();
    m_Fvf = 0;
    // Clearing the constants here means both the first setup and every Reset start with all
    // registers at 0.
    std::memset(m_PixelConstants, 0, sizeof(m_PixelConstants));
    m_Viewport = Viewport();
    m_Viewport.width = width;
    m_Viewport.height = height;
    // Bumping the serial tells drawing code that any cached state is stale.
    ++m_StateSerial;
}

uint32_t CGfxDevice::CurrentTargetWidth() const
{
    const CGfxTexture* t = CurrentTargetTexture();
    // A null texture means the back buffer is the target, so its stored size is used.
    return t ? t->GetWidth() : m_BackBufferWidth;
}

uint32_t CGfxDevice::CurrentTargetHeight() const
{
    const CGfxTexture* t = CurrentTargetTexture();
    return t ? t->GetHeight() : m_BackBufferHeight;
}

// Each pointer is cleared before Release, so the device never holds a pointer to an object that
// Release may destroy.
void CGfxDevice::DropBindings()
{
    if (CGfxPixelShader* shader = m_PixelShader) {
        m_PixelShader = nullptr;
        shader->Release();
    }
    for (CGfxTexture*& texture : m_Textures) {
        CGfxTexture* t = texture;
        texture = nullptr;
        if (t)
            t->Release();
    }
    if (m_Target != &m_BackBuffer) {
        CGfxTexture* t = m_Target->GetTexture();
        m_Target = &m_BackBuffer;
        // The backend is told to switch back before the old target texture can be destroyed by the
        // Release that follows.
        OnSetRenderTarget(nullptr);
        t->Release();
    }
    ++m_StateSerial;
}

// ---- device ----

Result CGfxDevice::TestCooperativeLevel()
{
    Result r = D3D_OK;
    // Lost counts down by one per call. When the count is already 0, the state moves to NotReset
    // and that same call reports DEVICENOTRESET. For example, SimulateDeviceLoss(2) gives
    // DEVICELOST, DEVICELOST, then DEVICENOTRESET.
    if (m_Loss == LossState::Lost) {
        if (m_LostTestsLeft > 0) {
            --m_LostTestsLeft;
            r = D3DERR_DEVICELOST;
        } else {
            m_Loss = LossState::NotReset;
        }
    }
    if (m_Loss == LossState::NotReset)
        r = D3DERR_DEVICENOTRESET;
    Trace(r, "TestCooperativeLevel");
    return r;
}

Result CGfxDevice::Reset(const PresentParameters& params)
{
    // An injected failure, or a device that is still Lost, returns without changing any state.
    Result r = Injected(GfxCall::Reset);
    if (!Failed(r) && m_Loss == LossState::Lost)
        r = D3DERR_DEVICELOST;
    if (!Failed(r)) {
        // The scene and the bindings are dropped before counting. Textures kept alive only by a
        // binding are freed first and do not block the reset. This happens even when the reset is
        // then refused.
        m_InScene = false;
        DropBindings();
        size_t defaultPool = 0;
        for (const auto& entry : m_LiveTextures)
            defaultPool += entry.second->GetPool() == D3DPOOL_DEFAULT ? 1 : 0;
        // For example, a single render target still referenced by the caller, or a surface from
        // GetBackBuffer not yet released, refuses the reset.
        if (defaultPool > 0 || m_BackBuffer.m_OutsideRefs > 0) {
            diag::CLog::Instance().Print(
                "graphics", diag::LogError,
                "reset refused: %zu default-pool textures and %u back-buffer references "
                "still held",
                defaultPool, m_BackBuffer.m_OutsideRefs);
            r = D3DERR_INVALIDCALL;
        } else if (params.backBufferFormat != D3DFMT_X8R8G8B8 ||
                   (!params.windowed && (params.backBufferWidth == 0 || params.backBufferHeight == 0))) {
            // This branch is reached for a back-buffer format other than X8R8G8B8, or for
            // fullscreen with a zero size. Windowed zero sizes are later filled from the drawable
            // by InitFrameState.
            r = D3DERR_INVALIDCALL;
        } else if (!OnReset(params, m_RecreateOnReset)) {
            r = D3DERR_NOTAVAILABLE;
        }
        if (Failed(r)) {
            // A failed reset leaves the device waiting for another one.
            m_Loss = LossState::NotReset;
        } else {
            // On a full loss, queries lose their handles and their issued mark. Each texture gets
            // fresh backend data and is recreated from its shadow in id order, and then shaders
            // are rebuilt. A texture that fails is only logged, and Reset still succeeds.
            if (m_RecreateOnReset) {
                for (CGfxQuery* query : m_LiveQueries) {
                    query->m_Handle = 0;
                    query->m_Issued = false;
                }
                for (auto& entry : m_LiveTextures) {
                    CGfxTexture& texture = *entry.second;
                    texture.Backend() = CGfxTexture::BackendData();
                    if (!OnCreateTexture(texture))
                        diag::CLog::Instance().Print("graphics", diag::LogError,
                                                     "texture %ux%u could not be rebuilt after a device loss",
                                                     texture.GetWidth(), texture.GetHeight());
                }
                RebuildPixelShaders();
            }
            // The flag is cleared only on success, so a failed reset repeats the full rebuild on
            // the next attempt.
            m_RecreateOnReset = false;
            m_Loss = LossState::None;
            // This also resets every state, the constants and the viewport to the new back-buffer
            // size.
            InitFrameState(params);
        }
    }
    Trace(r, "Reset %u %u %d", params.backBufferWidth, params.backBufferHeight, params.windowed ? 1 : 0);
    return r;
}

Result CGfxDevice::GetDeviceCaps(Caps* caps)
{
    Result r = Injected(GfxCall::GetDeviceCaps);
    if (!Failed(r) && !caps)
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        *caps = Caps();
        caps->maxTextureWidth = caps->maxTextureHeight = OnMaxTextureSize();
        caps->maxTextureBlendStages = kMaxStages;
        caps->maxSimultaneousTextures = kMaxStages;
        caps->numSimultaneousRTs = 1;
    }
    Trace(r, "GetDeviceCaps");
    return r;
}

// ---- frame ----

Result CGfxDevice::BeginScene()
{
    Result r = Injected(GfxCall::BeginScene);
    // Nested scenes are refused; only EndScene returns the device to accepting BeginScene.
    if (!Failed(r) && m_InScene)
        r = D3DERR_INVALIDCALL;
    if (!Failed(r))
        m_InScene = true;
    Trace(r, "BeginScene");
    return r;
}

Result CGfxDevice::EndScene()
{
    Result r = Injected(GfxCall::EndScene);
    if (!Failed(r) && !m_InScene)
        r = D3DERR_INVALIDCALL;
    if (!Failed(r))
        m_InScene = false;
    Trace(r, "EndScene");
    return r;
}

Result CGfxDevice::Present()
{
    Result r = Injected(GfxCall::Present);
    if (!Failed(r))
        r = Drawing() ? OnPresent() : D3DERR_DEVICELOST;
    Trace(r, "Present");
    return r;
}

Result CGfxDevice::Clear(uint32_t rectCount, const ClearRect* rects, uint32_t flags, uint32_t color, float z,
                         uint32_t stencil)
{
    (void)z;
    (void)stencil;
    Result r = Injected(GfxCall::Clear);
    // Depth and stencil clears are refused because no depth buffer exists, which is why z and
    // stencil are unused. Rectangles are required whenever rectCount is non-zero.
    if (!Failed(r) && ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 || (rectCount > 0 && !rects)))
        r = D3DERR_INVALIDCALL;
    // A valid clear while the device is not drawing succeeds with no effect.
    if (!Failed(r) && (flags & D3DCLEAR_TARGET) != 0 && Drawing()) {
        // The viewport becomes a half-open rectangle; for example, x 10 with width 100 gives x1 10
        // and x2 110.
        const ClearRect view{static_cast<int32_t>(m_Viewport.x), static_cast<int32_t>(m_Viewport.y),
                             static_cast<int32_t>(m_Viewport.x + m_Viewport.width),
                             static_cast<int32_t>(m_Viewport.y + m_Viewport.height)};
        std::vector<ClearRect> clipped;
        if (rectCount == 0)
            clipped.push_back(view);
        for (uint32_t i = 0; i < rectCount; ++i) {
            // Each rectangle is intersected with the viewport. For example, (0,0,50,50) against
            // (10,10,110,110) gives (10,10,50,50). A rectangle wholly outside ends with x1 >= x2
            // or y1 >= y2 and is dropped.
            ClearRect c{std::max(rects[i].x1, view.x1), std::max(rects[i].y1, view.y1),
                        std::min(rects[i].x2, view.x2), std::min(rects[i].y2, view.y2)};
            if (c.x1 < c.x2 && c.y1 < c.y2)
                clipped.push_back(c);
        }
        // If every rectangle falls outside the viewport, the backend is not called, which keeps
        // OnClear's rule that its list is never empty.
        if (!clipped.empty())
            OnClear(clipped, color);
    }
    Trace(r, "Clear %u %x %08x", rectCount, flags, color);
    return r;
}

Result CGfxDevice::SetViewport(const Viewport& viewport)
{
    Result r = D3D_OK;
    // The sums are taken in 64 bits so a large x plus width cannot wrap past 2^32 into a small
    // value that would pass the bounds check.
    const uint64_t right = uint64_t(viewport.x) + viewport.width;
    const uint64_t bottom = uint64_t(viewport.y) + viewport.height;
    if (viewport.width == 0 || viewport.height == 0 || right > CurrentTargetWidth() ||
        bottom > CurrentTargetHeight())
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        m_Viewport = viewport;
        ++m_StateSerial;
    }
    Trace(r, "SetViewport %u %u %u %u", viewport.x, viewport.y, viewport.width, viewport.height);
    return r;
}

Result CGfxDevice::GetViewport(Viewport* viewport) const
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_Viewport;
    return D3D_OK;
}

// ---- states ----

Result CGfxDevice::SetRenderState(uint32_t state, uint32_t value)
{
    Result r = state < kRenderStateCount ? D3D_OK : D3DERR_INVALIDCALL;
    // The serial changes only when a value really differs, so redundant sets keep cached state
    // valid.
    if (!Failed(r) && m_States.render[state] != value) {
        m_States.render[state] = value;
        ++m_StateSerial;
    }
    Trace(r, "SetRenderState %u %u", state, value);
    return r;
}

Result CGfxDevice::GetRenderState(uint32_t state, uint32_t* value) const
{
    if (state >= kRenderStateCount || !value)
        return D3DERR_INVALIDCALL;
    *value = m_States.render[state];
    return D3D_OK;
}

Result CGfxDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    // Type 0 is refused; valid types run from 1 to kTextureStageStateCount - 1.
    Result r = stage < kMaxStages && type > 0 && type < kTextureStageStateCount ? D3D_OK : D3DERR_INVALIDCALL;
    if (!Failed(r) && m_States.stage[stage][type] != value) {
        m_States.stage[stage][type] = value;
        ++m_StateSerial;
    }
    Trace(r, "SetTextureStageState %u %u %u", stage, type, value);
    return r;
}

Result CGfxDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const
{
    if (stage >= kMaxStages || type == 0 || type >= kTextureStageStateCount || !value)
        return D3DERR_INVALIDCALL;
    *value = m_States.stage[stage][type];
    return D3D_OK;
}

Result CGfxDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    // As with stage states, sampler type 0 is refused.
    Result r = sampler < kMaxStages && type > 0 && type < kSamplerStateCount ? D3D_OK : D3DERR_INVALIDCALL;
    if (!Failed(r) && m_States.sampler[sampler][type] != value) {
        m_States.sampler[sampler][type] = value;
        ++m_StateSerial;
    }
    Trace(r, "SetSamplerState %u %u %u", sampler, type, value);
    return r;
}

Result CGfxDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const
{
    if (sampler >= kMaxStages || type == 0 || type >= kSamplerStateCount || !value)
        return D3DERR_INVALIDCALL;
    *value = m_States.sampler[sampler][type];
    return D3D_OK;
}

Result CGfxDevice::SetTexture(uint32_t stage, CGfxTexture* texture)
{
    Result r = D3D_OK;
    // A texture from another device is refused; a null texture unbinds the stage.
    if (stage >= kMaxStages || (texture && texture->GetDevice() != this))
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        // AddRef comes before releasing the old texture, so rebinding the texture already bound
        // cannot destroy it in between.
        if (texture)
            texture->AddRef();
        CGfxTexture* old = m_Textures[stage];
        m_Textures[stage] = texture;
        if (old)
            old->Release();
        ++m_StateSerial;
        ++m_TextureSerial;
    }
    // The name is built only when a call log exists.
    if (TracingOn())
        Trace(r, "SetTexture %u %s", stage, Name(texture).c_str());
    return r;
}

Result CGfxDevice::SetFVF(uint32_t fvf)
{
    // Any value is stored; DrawPrimitiveUP refuses to draw unless it equals kVertexFvf.
    m_Fvf = fvf;
    Trace(D3D_OK, "SetFVF %x", fvf);
    return D3D_OK;
}

Result CGfxDevice::DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                   uint32_t stride)
{
    Result r = Injected(GfxCall::DrawPrimitiveUP);
    // Counts above kMaxPrimitiveCount become 0 before any multiplication, so a huge triangle count
    // cannot wrap its vertex count into a small one.
    const uint32_t count =
        primitiveCount <= kMaxPrimitiveCount ? VertexCount(primitiveType, primitiveCount) : 0;
    // A separate check for primitiveCount == 0 is needed because 0 strip or fan primitives would
    // still yield 2 vertices.
    if (!Failed(r) && (!m_InScene || !vertices || stride != sizeof(PretransformedVertex) ||
                       m_Fvf != kVertexFvf || count == 0 || primitiveCount == 0))
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        // The caller's bytes need not be aligned for floats.
        std::vector<PretransformedVertex> aligned;
        const auto* v = static_cast<const PretransformedVertex*>(vertices);
        // When logging, the copy is always made so the draw record can take ownership of the
        // vertices. Without a log, an aligned pointer is used directly.
        if (reinterpret_cast<uintptr_t>(vertices) % alignof(PretransformedVertex) != 0 || TracingOn()) {
            aligned.resize(count);
            std::memcpy(aligned.data(), vertices, count * sizeof(PretransformedVertex));
            v = aligned.data();
        }
        // While lost, the draw is still validated and logged but not drawn.
        if (Drawing())
            OnDraw(primitiveType, v, count);
        if (m_Log)
            m_Log->AddDraw({primitiveType, primitiveCount, std::move(aligned)});
    }
    Trace(r, "DrawPrimitiveUP %u %u", primitiveType, primitiveCount);
    return r;
}

// ---- resources ----

Result CGfxDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                 Format format, Pool pool, CGfxTexture** texture)
{
    Result r = Injected(GfxCall::CreateTexture);
    // The out pointer is nulled first, so every failure leaves it null.
    if (texture)
        *texture = nullptr;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    const uint32_t maxSize = OnMaxTextureSize();
    if (!Failed(r)) {
        // Only single-level textures within the backend's size limit are accepted, in a known
        // format, and only in the default or managed pool.
        if (!texture || levels != 1 || width == 0 || height == 0 || width > maxSize || height > maxSize ||
            !IsTextureFormat(format) || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED))
            r = D3DERR_INVALIDCALL;
        else if (IsBlockCompressed(format) && (width % 4 != 0 || height % 4 != 0))
            r = D3DERR_INVALIDCALL;
        else if (renderTarget &&
                 (pool != D3DPOOL_DEFAULT || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)))
            r = D3DERR_INVALIDCALL;
    }
    CGfxTexture* made = nullptr;
    if (!Failed(r)) {
        // An allocation failure becomes E_OUTOFMEMORY instead of an exception.
        try {
            made = new CGfxTexture(this, m_NextTextureId, width, height, usage, format, pool);
        } catch (const std::bad_alloc&) {
            r = E_OUTOFMEMORY;
        }
    }
    if (made) {
        if (OnCreateTexture(*made)) {
            // The id is used up only on success, so a failed creation's id goes to the next
            // texture.
            ++m_NextTextureId;
            m_LiveTextures[made->GetId()] = made;
            *texture = made;
        } else {
            // The refused texture is detached and released. The result then says which kind
            // failed: NOTAVAILABLE for render targets, OUTOFVIDEOMEMORY for the rest.
            made->m_Device = nullptr;
            made->Release();
            made = nullptr;
            r = renderTarget ? D3DERR_NOTAVAILABLE : D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    if (TracingOn())
        Trace(r, "CreateTexture %u %u %u %x %x %u %s", width, height, levels, usage, format, pool,
              Name(made).c_str());
    return r;
}

Result CGfxDevice::CreateQuery(uint32_t type, CGfxQuery** query)
{
    Result r = Injected(GfxCall::CreateQuery);
    // Any type other than an event query is reported as unavailable, even when only support is
    // being asked about.
    if (!Failed(r) && type != D3DQUERYTYPE_EVENT)
        r = D3DERR_NOTAVAILABLE;
    if (!Failed(r) && query) {
        *query = new CGfxQuery(this);
        // Every created query is tracked so that Reset, Shutdown and the destructor can reach it.
        m_LiveQueries.insert(*query);
    }
    Trace(r, "CreateQuery %u", type);
    return r;
}

Result CGfxDevice::GetBackBuffer(uint32_t index, CGfxSurface** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The caller receives a referenced pointer to the device's own back-buffer surface and must
    // release it.
    m_BackBuffer.AddRef();
    *surface = &m_BackBuffer;
    Trace(D3D_OK, "GetBackBuffer %u", index);
    return D3D_OK;
}

Result CGfxDevice::GetRenderTarget(uint32_t index, CGfxSurface** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    m_Target->AddRef();
    *surface = m_Target;
    if (TracingOn())
        Trace(D3D_OK, "GetRenderTarget %u %s", index, Name(m_Target).c_str());
    return D3D_OK;
}

Result CGfxDevice::SetRenderTarget(uint32_t index, CGfxSurface* surface)
{
    Result r = D3D_OK;
    CGfxTexture* texture = surface ? surface->GetTexture() : nullptr;
    // The target must be either this device's back buffer or the surface of one of its
    // render-target textures.
    if (index != 0 || !surface)
        r = D3DERR_INVALIDCALL;
    else if (texture && (texture->GetDevice() != this || !texture->IsRenderTarget()))
        r = D3DERR_INVALIDCALL;
    else if (!texture && surface != &m_BackBuffer)
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        // The new texture is referenced before the old one is released, and the backend switches
        // before the old texture can be destroyed.
        if (texture)
            texture->AddRef();
        CGfxTexture* old = m_Target->GetTexture();
        m_Target = surface;
        OnSetRenderTarget(texture);
        if (old)
            old->Release();
        // The viewport is reset to cover the new target; for example, a 256x128 target gives a
        // viewport of width 256 and height 128.
        m_Viewport = Viewport();
        m_Viewport.width = CurrentTargetWidth();
        m_Viewport.height = CurrentTargetHeight();
        ++m_StateSerial;
    }
    if (TracingOn())
        Trace(r, "SetRenderTarget %u %s", index, Name(surface).c_str());
    return r;
}

Result CGfxDevice::ReadSurfacePixels(CGfxSurface* surface, std::vector<uint32_t>& pixels)
{
    Result r = D3D_OK;
    CGfxTexture* texture = surface ? surface->GetTexture() : nullptr;
    // Accepts the back buffer or a surface of a texture on this device.
    if (!surface || (texture && texture->GetDevice() != this) || (!texture && surface != &m_BackBuffer))
        r = D3DERR_INVALIDCALL;
    else if (!Drawing())
        r = D3DERR_DEVICELOST;
    else if (!texture)
        r = OnReadBackBuffer(pixels) ? D3D_OK : D3DERR_NOTAVAILABLE;
    else if (texture->IsLocked())
        r = D3DERR_INVALIDCALL;
    else {
        // A render target's shadow is first refreshed from the backend. If the read fails, the
        // shadow's earlier contents are returned anyway.
        if (texture->IsRenderTarget())
            RefreshTarget(*texture);
        const CTextureShadow& shadow = texture->GetShadow();
        // The size_t product keeps width times height from overflowing 32 bits.
        pixels.assign(shadow.Pixels(), shadow.Pixels() + size_t(shadow.GetWidth()) * shadow.GetHeight());
    }
    if (TracingOn())
        Trace(r, "ReadSurfacePixels %s", Name(surface).c_str());
    return r;
}

// ---- called by the resources ----

void CGfxDevice::TextureDestroyed(CGfxTexture& texture)
{
    // A texture that is not in the live map produces no backend call, whether it was cut loose by
    // Shutdown or never registered.
    if (m_LiveTextures.erase(texture.GetId()) == 0)
        return;
    OnDestroyTexture(texture);
    Trace(D3D_OK, "DestroyTexture tex%u", texture.GetId());
}

void CGfxDevice::TextureUnlocked(CGfxTexture& texture)
{
    // Each unlock hands the texture to the backend to send its shadow again.
    OnUploadTexture(texture);
}

bool CGfxDevice::RefreshTarget(CGfxTexture& texture)
{
    // Nothing is read while lost; on success, the shadow is told that its pixels were replaced.
    if (!Drawing() || !OnReadTexture(texture))
        return false;
    texture.Shadow().PixelsReplaced();
    return true;
}

void CGfxDevice::QueryDestroyed(CGfxQuery& query)
{
    // Only a tracked query with a backend handle reaches the backend.
    if (m_LiveQueries.erase(&query) != 0 && query.m_Handle)
        OnDestroyQuery(query.m_Handle);
}

Result CGfxDevice::IssueQuery(CGfxQuery& query, uint32_t flags)
{
    // Only an end issue is accepted; any flags without D3DISSUE_END are refused.
    Result r = (flags & D3DISSUE_END) != 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        // The previous handle is passed in so the backend can reuse or replace it. While lost, the
        // query is marked issued but keeps its old handle.
        if (Drawing())
            query.m_Handle = OnIssueQuery(query.m_Handle);
        query.m_Issued = true;
    }
    Trace(r, "Issue %x", flags);
    return r;
}

void CGfxDevice::WaitQuery(CGfxQuery& query, uint32_t milliseconds)
{
    // Does nothing while lost, or for a query never issued or without a backend handle.
    if (Drawing() && query.m_Issued && query.m_Handle)
        OnWaitQuery(query.m_Handle, milliseconds);
}

Result CGfxDevice::QueryData(CGfxQuery& query, uint32_t flags)
{
    Result r = Injected(GfxCall::GetData);
    if (!Failed(r)) {
        // S_FALSE means not yet done. A query that was never issued, or has no handle, reports
        // D3D_OK straight away.
        if (!Drawing())
            r = D3DERR_DEVICELOST;
        else if (query.m_Issued && query.m_Handle &&
                 !OnQueryDone(query.m_Handle, (flags & D3DGETDATA_FLUSH) != 0))
            r = S_FALSE;
    }
    Trace(r, "GetData %x", flags);
    return r;
}

} // namespace zq::platform::gfx
