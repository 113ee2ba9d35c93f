/*
 * Batches vertices and caches device state between the renderer and the graphics device. Setters
 * only record the desired textures, stage states, blend mode, shader and render target, and mark
 * the record dirty. Append flushes the pending batch, which was drawn under the old state, then
 * lets ApplyStates send only what changed. Vertices gather in one fixed buffer until the state,
 * primitive type, format or stride changes, the buffer fills, or EndScene flushes. BeginScene and
 * EndScene bracket a frame; EndScene waits for the card through an event query and writes any
 * requested statistics snapshot.
 */
#include "engine/graphics/RenderDevice.h"

#include "engine/core/Log.h"
#include "engine/graphics/CheckResult.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/TextureManager.h"
#include "engine/platform/gfx/GfxQuery.h"

#include <cstring>

namespace zq::graphics {

using namespace platform::gfx;

namespace {

// How long one sleep waiting for the end of a frame lasts at most before the query is polled again
// (a lost device ends the wait that way).
constexpr uint32_t kFrameWaitMilliseconds = 50;

CGfxDevice* Device()
{
    return CDirect3D::Instance().GetDevice();
}

// The slots that are sent, and for the sampler slots the sampler state they become.
struct SendableSlot {
    // Index into a stage record; for texture-stage slots it is also the state type sent to the
    // device.
    uint32_t slot;
    uint32_t sampler; // 0: a texture-stage state of the slot's own number
};

// Only these slots ever reach the device; ApplyStates walks them for each stage.
const SendableSlot kSendable[] = {
    {CRenderDevice::SlotColorOp, 0},
    {CRenderDevice::SlotColorArg1, 0},
    {CRenderDevice::SlotColorArg2, 0},
    {CRenderDevice::SlotAlphaOp, 0},
    {CRenderDevice::SlotAlphaArg1, 0},
    {CRenderDevice::SlotAlphaArg2, 0},
    {CRenderDevice::SlotTexCoordIndex, 0},
    {CRenderDevice::SlotAddressU, D3DSAMP_ADDRESSU},
    {CRenderDevice::SlotAddressV, D3DSAMP_ADDRESSV},
    {CRenderDevice::SlotMagFilter, D3DSAMP_MAGFILTER},
    {CRenderDevice::SlotMinFilter, D3DSAMP_MINFILTER},
    {CRenderDevice::SlotMipFilter, D3DSAMP_MIPFILTER},
};

bool KnownType(uint32_t type)
{
    // Relies on the primitive types being consecutive from point list to triangle fan, which also
    // keeps them inside the 7-entry per-type tables.
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

// Primitives in a batch of count vertices; never more than the vertices hold.
uint32_t PrimitiveCount(uint32_t type, uint32_t count)
{
    // Example: 7 vertices make 2 triangles in a list, 5 in a strip, 6 lines in a strip and 3 in a
    // list.
    switch (type) {
    case D3DPT_TRIANGLELIST:
        return count / 3;
    case D3DPT_LINELIST:
        return count / 2;
    case D3DPT_LINESTRIP:
        return count >= 2 ? count - 1 : 0;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count >= 3 ? count - 2 : 0;
    default:
        // A point list draws one primitive per vertex.
        return count;
    }
}

} // namespace

// Indexed by primitive type, with entry 0 unused. Each value is how many vertices every further
// primitive adds: 2 for line lists, 3 for triangle lists, and 1 for points, strips and fans.
const uint32_t CRenderDevice::s_VerticesPerPrimitive[7] = {1, 1, 2, 1, 3, 1, 1};
// The vertices the first primitive of each type needs: 1 for points, 2 for lines, 3 for triangles.
const uint32_t CRenderDevice::s_MinimumVertices[7] = {1, 1, 2, 2, 3, 3, 3};

bool CRenderDevice::SetupDevice()
{
    CGfxDevice* device = Device();
    if (!device)
        return false;

    // Both records start from scratch; the applied side's values do not matter, since
    // ApplyStates(true) below sends everything.
    m_Dirty = 0;
    m_DesiredBlend = BlendNormal;
    m_AppliedBlend = 0;
    m_DesiredShader = nullptr;
    m_AppliedShader = nullptr;
    m_DesiredTarget.reset();
    m_AppliedTarget.reset();

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_SPECULARENABLE, 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_CLIPPING, 0);
    device->SetRenderState(D3DRS_DITHERENABLE, 0);
    device->SetFVF(kVertexFormat);

    // Stage 0 multiplies texture by vertex colour, in colour and in alpha; later stages are
    // disabled. Every stage clamps and filters linearly, without mip-maps.
    for (uint32_t stage = 0; stage < m_StageCount; ++stage) {
        StageRecord& r = m_Desired[stage];
        r = StageRecord();
        r.states[SlotColorOp] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        r.states[SlotColorArg1] = D3DTA_TEXTURE;
        r.states[SlotColorArg2] = D3DTA_DIFFUSE;
        r.states[SlotAlphaOp] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        r.states[SlotAlphaArg1] = D3DTA_TEXTURE;
        r.states[SlotAlphaArg2] = D3DTA_DIFFUSE;
        r.states[SlotTexCoordIndex] = 0;
        r.states[SlotAddressU] = D3DTADDRESS_CLAMP;
        r.states[SlotAddressV] = D3DTADDRESS_CLAMP;
        r.states[SlotMagFilter] = D3DTEXF_LINEAR;
        r.states[SlotMinFilter] = D3DTEXF_LINEAR;
        r.states[SlotMipFilter] = D3DTEXF_NONE;
    }
    // Forced, since nothing is known of what the device held before.
    ApplyStates(true);
    return true;
}

void CRenderDevice::BeforeReset()
{
    // The pending batch is dropped undrawn. The records let go of every texture and target they
    // hold, across all kStageCount stages rather than only the managed ones.
    m_VertexCount = 0;
    m_CurrentType = kNoPrimitive;
    DropTextures();
}

void CRenderDevice::DropTextures()
{
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        m_Desired[stage].texture.reset();
        m_Applied[stage].texture.reset();
    }
    m_DesiredTarget.reset();
    m_AppliedTarget.reset();
}

bool CRenderDevice::BeginScene()
{
    CGfxDevice* device = Device();
    if (!device)
        return false;
    // A failed scene start is reported at trace level and leaves the frame undrawn.
    if (CheckResult(device->BeginScene(), "Begin scene", diag::LogTrace))
        return false;
    // Opaque black in ARGB.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    // Made before the frame's first states go out, so that they are recorded too.
    if (m_Snapshot)
        m_Statistics = std::make_unique<CRenderStatistics>();
    // Every frame starts from a known device state.
    for (uint32_t stage = 0; stage < m_StageCount; ++stage)
        m_Desired[stage].texture.reset();
    // Forced, so every slot, the cleared textures, the target, shader and blend are sent whatever
    // the applied record says.
    ApplyStates(true);
    m_VertexCount = 0;
    m_CurrentType = kNoPrimitive;
    return true;
}

void CRenderDevice::EndScene()
{
    Flush();
    // The desired records let go of their textures between frames; the next BeginScene sends the
    // nulls.
    for (uint32_t stage = 0; stage < m_StageCount; ++stage)
        m_Desired[stage].texture.reset();

    CGfxDevice* device = Device();
    if (device) {
        device->EndScene();
        CGfxQuery* query = nullptr;
        // A query that cannot be created turns the wait off for good, since m_QuerySupported stays
        // 0 after that.
        if (m_QuerySupported) {
            if (CheckResult(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), "Create query", diag::LogWarning)) {
                m_QuerySupported = 0;
                query = nullptr;
            } else {
                query->Issue(D3DISSUE_END);
            }
        }
        const bool presented = !CheckResult(device->Present(), "Present", diag::LogTrace);
        if (query) {
            // The frame ends only when the card has finished it; between polls the thread sleeps
            // in the device, leaving the processor to a software rasteriser.
            if (presented) {
                // S_FALSE means the card has not reached the issued event yet; any other result,
                // an error included, ends the wait.
                while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
                    query->Wait(kFrameWaitMilliseconds);
            }
            query->Release();
        }
    }
    // A request made after this frame began waits for the next whole frame.
    if (m_Statistics) {
        m_Statistics->Write(m_SnapshotFolder);
        m_Statistics.reset();
        m_Snapshot = 0;
    }
}

void CRenderDevice::SetTexture(uint32_t stage, DeviceTexture* texture)
{
    // Only managed stages, below m_StageCount, can be set; the getters below accept any stage
    // under kStageCount.
    if (stage >= m_StageCount) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "texture stage %u is not managed", stage);
        return;
    }
    // Marked dirty only on a real change, so repeating the current texture costs nothing at the
    // next draw.
    if (m_Desired[stage].texture.get() != texture) {
        m_Desired[stage].texture = texture;
        m_Dirty = 1;
    }
}

void CRenderDevice::SetBlendMode(BlendModes mode)
{
    if (m_DesiredBlend != static_cast<uint32_t>(mode)) {
        m_DesiredBlend = static_cast<uint32_t>(mode);
        m_Dirty = 1;
    }
}

void CRenderDevice::SetPixelShader(DevicePixelShader* shader)
{
    if (m_DesiredShader != shader) {
        m_DesiredShader = shader;
        m_Dirty = 1;
    }
}

void CRenderDevice::SetRenderTarget(DeviceTexture* texture)
{
    if (m_DesiredTarget.get() != texture) {
        m_DesiredTarget = texture;
        m_Dirty = 1;
    }
}

void CRenderDevice::SetStageState(uint32_t stage, uint32_t slot, uint32_t value)
{
    if (stage >= m_StageCount || slot >= kStageSlots) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "stage state %u of stage %u is not managed", slot,
                                     stage);
        return;
    }
    if (m_Desired[stage].states[slot] != value) {
        m_Desired[stage].states[slot] = value;
        m_Dirty = 1;
    }
}

CRenderDevice::DeviceTexture* CRenderDevice::GetTexture(uint32_t stage) const
{
    return stage < kStageCount ? m_Desired[stage].texture.get() : nullptr;
}

CRenderDevice::DeviceTexture* CRenderDevice::GetAppliedTexture(uint32_t stage) const
{
    return stage < kStageCount ? m_Applied[stage].texture.get() : nullptr;
}

uint32_t CRenderDevice::GetStageState(uint32_t stage, uint32_t slot) const
{
    return stage < kStageCount && slot < kStageSlots ? m_Desired[stage].states[slot] : 0;
}

void CRenderDevice::ApplyStates(bool force)
{
    CGfxDevice* device = Device();
    if (!device)
        return;

    for (uint32_t stage = 0; stage < m_StageCount; ++stage) {
        StageRecord& desired = m_Desired[stage];
        StageRecord& applied = m_Applied[stage];
        for (const SendableSlot& s : kSendable) {
            const uint32_t value = desired.states[s.slot];
            // Without force, a slot whose value the device already has is skipped.
            if (!force && value == applied.states[s.slot])
                continue;
            // Sampler slots become the sampler state named in the table; the others go out as the
            // texture-stage state numbered like the slot.
            if (s.sampler != 0)
                device->SetSamplerState(stage, s.sampler, value);
            else
                device->SetTextureStageState(stage, s.slot, value);
            applied.states[s.slot] = value;
        }
        if (force || desired.texture != applied.texture) {
            device->SetTexture(stage, desired.texture.get());
            if (m_Statistics) {
                DeviceTexture* t = desired.texture.get();
                // The statistics record the surface behind the texture, found through the texture
                // manager, or null for no texture.
                m_Statistics->TextureChange(t ? core::CTextureManager::Instance().FindSurfaceByTexture(t) : nullptr);
            }
            applied.texture = desired.texture;
        }
    }

    if (force || m_DesiredTarget != m_AppliedTarget) {
        // A desired target draws into its texture's top level, and no target means the back
        // buffer. The surface reference from GetSurfaceLevel is released once the device has it
        // set.
        if (m_DesiredTarget) {
            CGfxSurface* surface = nullptr;
            if (!Failed(m_DesiredTarget->GetSurfaceLevel(0, &surface))) {
                device->SetRenderTarget(0, surface);
                surface->Release();
            }
        } else if (CGfxSurface* back = CDirect3D::Instance().GetBackBuffer()) {
            device->SetRenderTarget(0, back);
        }
        m_AppliedTarget = m_DesiredTarget;
    }

    // The device holds a reference on the bound shader, so the applied one cannot be freed and its
    // address reused while it is compared here.
    if (force || m_DesiredShader != m_AppliedShader) {
        device->SetPixelShader(m_DesiredShader);
        m_AppliedShader = m_DesiredShader;
    }

    if (force || m_DesiredBlend != m_AppliedBlend) {
        if (m_Statistics)
            m_Statistics->BlendChange(m_DesiredBlend);
        switch (m_DesiredBlend) {
        case BlendNone:
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
            break;
        case BlendNormal:
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            break;
        case BlendAdditive:
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            break;
        default:
            // Other values leave the blend factors as they are.
            break;
        }
        m_AppliedBlend = m_DesiredBlend;
    }
}

bool CRenderDevice::StatesDiffer() const
{
    // A value may have been set and then set back, so the dirty flag alone does not prove a
    // change. This compares every record, including every state slot, not only the sendable ones.
    if (m_DesiredBlend != m_AppliedBlend || m_DesiredShader != m_AppliedShader || m_DesiredTarget != m_AppliedTarget)
        return true;
    for (uint32_t stage = 0; stage < m_StageCount; ++stage) {
        if (m_Desired[stage].texture != m_Applied[stage].texture ||
            std::memcmp(m_Desired[stage].states, m_Applied[stage].states, sizeof(m_Desired[stage].states)) != 0)
            return true;
    }
    return false;
}

void CRenderDevice::DrawVertices(uint32_t type, const Vertex* vertices, uint32_t count)
{
    Append(type, vertices, count, kVertexFormat, kVertexStride);
}

void CRenderDevice::Append(uint32_t type, const void* vertices, uint32_t count, uint32_t format, uint32_t stride)
{
    // A stride that leaves room for fewer than 3 vertices could never hold a whole triangle, and
    // the split loop below could then make no progress. With room for at least 3, an empty batch
    // always takes at least one primitive of any type.
    if (!KnownType(type) || stride == 0 || kBatchBytes / stride < 3) {
        diag::CLog::Instance().Print("graphics", diag::LogError,
                                     "draw of primitive type %u with a vertex stride of %u refused", type, stride);
        return;
    }
    if (!vertices || count == 0)
        return;
    const uint32_t perPrimitive = s_VerticesPerPrimitive[type];
    const uint32_t minimum = s_MinimumVertices[type];

    // The batch holds only vertices of one type, format and stride, all drawn under the applied
    // state. Any real change therefore draws the batch first and then sends the new state.
    if ((m_Dirty && StatesDiffer()) || type != m_CurrentType || format != m_Format || stride != m_Stride) {
        Flush();
        ApplyStates(false);
        m_CurrentType = type;
        m_Format = format;
        m_Stride = stride;
    }
    m_RequestedType = type;

    // A draw that ended inside a primitive would pair its last vertices with this draw's.
    if (m_VertexCount % perPrimitive != 0) {
        diag::CLog::Instance().Print("graphics", diag::LogWarning,
                                     "a draw of primitive type %u ended inside a primitive, %u vertices dropped", type,
                                     m_VertexCount % perPrimitive);
        m_VertexCount -= m_VertexCount % perPrimitive;
    }

    const uint32_t capacity = kBatchBytes / stride;
    const uint8_t* source = static_cast<const uint8_t*>(vertices);
    uint32_t room = capacity - m_VertexCount;
    // Fills the buffer with whole primitives, flushes and starts over. With room for 100, 90 held
    // and 30 new triangle-list vertices: 9 go in, the batch flushes, and the other 21 start the
    // next one. A remainder below the type's minimum is left for the next batch.
    while (count > room) {
        uint32_t take = room / perPrimitive * perPrimitive;
        if (take < minimum)
            take = 0;
        std::memcpy(m_Batch + size_t(m_VertexCount) * stride, source, size_t(take) * stride);
        m_VertexCount += take;
        source += size_t(take) * stride;
        count -= take;
        Flush();
        room = capacity;
    }
    std::memcpy(m_Batch + size_t(m_VertexCount) * stride, source, size_t(count) * stride);
    m_VertexCount += count;
    // Cleared once the state has been checked for this draw, so later draws with no setter in
    // between skip StatesDiffer.
    m_Dirty = 0;
}

void CRenderDevice::Flush()
{
    if (m_VertexCount == 0)
        return;
    if (m_Statistics) {
        // Only batches of the engine's vertex format can be read as vertices.
        const bool readable = m_Format == kVertexFormat && m_Stride == kVertexStride;
        m_Statistics->Batch(m_CurrentType, readable ? reinterpret_cast<const Vertex*>(m_Batch) : nullptr,
                            m_VertexCount);
    }
    // Leftover vertices that make no whole primitive are not drawn. The count is reset even
    // without a device, so the batch is then dropped.
    const uint32_t primitives = PrimitiveCount(m_CurrentType, m_VertexCount);
    CGfxDevice* device = Device();
    if (device && primitives > 0)
        device->DrawPrimitiveUP(m_CurrentType, primitives, m_Batch, m_Stride);
    m_VertexCount = 0;
}

void CRenderDevice::ClearTarget(const Color& color)
{
    CGfxDevice* device = Device();
    if (!device)
        return;
    Color c = color;
    // Clamped into range before it is packed as ARGB.
    c.Clamp();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, c.ToARGB(), 0.0f, 0);
}

bool CRenderDevice::EnumerateModes(std::vector<Resolution>& modes)
{
    CGfxDriver* driver = CDirect3D::Instance().GetDirect3D();
    // Without a driver the list is left as it is, and the call still reports success.
    if (!driver)
        return true;
    const uint32_t count = driver->GetAdapterModeCount(D3DFMT_X8R8G8B8);
    // Only X8R8G8B8 modes are listed, appended after whatever the vector already holds; a mode
    // that fails to enumerate is skipped.
    for (uint32_t i = 0; i < count; ++i) {
        DisplayMode mode;
        if (!Failed(driver->EnumAdapterModes(D3DFMT_X8R8G8B8, i, &mode)))
            modes.emplace_back(static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height), true);
    }
    return true;
}

} // namespace zq::graphics
