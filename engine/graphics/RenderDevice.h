#pragma once

#include "engine/graphics/BlendModes.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/RenderStatistics.h"
#include "engine/graphics/Resolution.h"
#include "engine/graphics/Vertex.h"
#include "engine/platform/gfx/GfxPixelShader.h"
#include "engine/platform/gfx/GfxTexture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zq::graphics {

// The drawing back end of one renderer. It keeps what each draw needs (two texture stages, blend
// mode, pixel shader, render target) apart from what the device has, sends only the differences,
// and collects the vertices of consecutive draws that share all of it into one batch, drawn with
// one DrawPrimitiveUP. Main thread only.
//
// It holds a reference on every texture it has been given, so a texture released by its owner while
// a pending batch still needs it stays alive until the batch is drawn; BeforeReset lets go of them
// so that a reset is not refused for a render target that is only held here.
class CRenderDevice {
public:
    using DeviceTexture = platform::gfx::CGfxTexture;
    using DevicePixelShader = platform::gfx::CGfxPixelShader;

    // Stage-state slots, numbered as the engine's state tables number them. 1 to 11 are texture-stage
    // states of the same number; 13 to 18 are sent as sampler states.
    enum StageSlot : uint32_t {
        SlotColorOp = 1,
        SlotColorArg1 = 2,
        SlotColorArg2 = 3,
        SlotAlphaOp = 4,
        SlotAlphaArg1 = 5,
        SlotAlphaArg2 = 6,
        SlotTexCoordIndex = 11,
        SlotAddressU = 13,
        SlotAddressV = 14,
        SlotMagFilter = 16,
        SlotMinFilter = 17,
        SlotMipFilter = 18,
    };

    static constexpr uint32_t kStageCount = 2;
    static constexpr uint32_t kStageSlots = 25;
    static constexpr uint32_t kBatchBytes = 192000;
    static constexpr uint32_t kBatchVertices = kBatchBytes / kVertexStride; // 6000
    static constexpr uint32_t kNoPrimitive = 0x7FFFFFFF;

    CRenderDevice() = default;
    CRenderDevice(const CRenderDevice&) = delete;
    CRenderDevice& operator=(const CRenderDevice&) = delete;

    // Default states after every creation or reset of the device; false without a device.
    bool SetupDevice();
    // Before the device is reset: drops the pending batch and the texture references held here.
    void BeforeReset();
    // False (logged) when the device cannot begin a scene.
    bool BeginScene();
    // Draws what is pending, ends the scene, presents and waits for the card to finish the frame.
    void EndScene();

    void SetTexture(uint32_t stage, DeviceTexture* texture);
    void SetBlendMode(BlendModes mode);
    void SetPixelShader(DevicePixelShader* shader);
    // Null draws into the back buffer.
    void SetRenderTarget(DeviceTexture* texture);
    void SetStageState(uint32_t stage, uint32_t slot, uint32_t value);

    // Vertices of the one format; primitive types 1 to 6 (point list to triangle fan).
    void DrawVertices(uint32_t type, const Vertex* vertices, uint32_t count);
    void Append(uint32_t type, const void* vertices, uint32_t count, uint32_t format, uint32_t stride);
    void Flush();

    void ClearTarget(const Color& color);
    // Appends every display mode of the adapter; always true.
    bool EnumerateModes(std::vector<Resolution>& modes);
    // The next frame (BeginScene to EndScene) is recorded and written as a render snapshot into
    // the snapshot folder (empty: the user's data folder).
    void RequestSnapshot() { m_Snapshot = 1; }
    void SetSnapshotFolder(const std::wstring& folder) { m_SnapshotFolder = folder; }

    // What the next draw needs and what the device has (for tests and the render snapshot).
    DeviceTexture* GetTexture(uint32_t stage) const;
    DeviceTexture* GetAppliedTexture(uint32_t stage) const;
    uint32_t GetStageState(uint32_t stage, uint32_t slot) const;
    uint32_t GetBlendMode() const { return m_DesiredBlend; }
    uint32_t GetAppliedBlendMode() const { return m_AppliedBlend; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetPrimitiveType() const { return m_CurrentType; }
    bool IsQuerySupported() const { return m_QuerySupported != 0; }
    bool IsSnapshotRequested() const { return m_Snapshot != 0; }

private:
    struct StageRecord {
        boost::intrusive_ptr<DeviceTexture> texture;
        uint32_t states[kStageSlots] = {};
    };

    void ApplyStates(bool force);
    bool StatesDiffer() const;
    void DropTextures();

    uint8_t m_QuerySupported = 1;
    // Indexed by primitive type; a batch is split only at multiples of the first, and a split piece
    // smaller than the second is not drawn.
    static const uint32_t s_VerticesPerPrimitive[7];
    static const uint32_t s_MinimumVertices[7];
    uint8_t m_Dirty = 0;
    uint8_t m_Snapshot = 0;
    std::unique_ptr<CRenderStatistics> m_Statistics; // only during the captured frame
    std::wstring m_SnapshotFolder;
    uint32_t m_StageCount = kStageCount;
    StageRecord m_Desired[kStageCount];
    StageRecord m_Applied[kStageCount];
    uint32_t m_DesiredBlend = 0;
    uint32_t m_AppliedBlend = 0;
    DevicePixelShader* m_DesiredShader = nullptr;
    DevicePixelShader* m_AppliedShader = nullptr;
    boost::intrusive_ptr<DeviceTexture> m_DesiredTarget;
    boost::intrusive_ptr<DeviceTexture> m_AppliedTarget;
    uint32_t m_CurrentType = kNoPrimitive;
    uint32_t m_RequestedType = 0;
    uint32_t m_Format = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    alignas(Vertex) uint8_t m_Batch[kBatchBytes];
};

} // namespace zq::graphics
