#pragma once

#include "engine/platform/gfx/CallLog.h"
#include "engine/platform/gfx/GfxDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zq::platform::gfx {

// A device that only records. Besides the call log it counts what a real backend would have done
// to its context, so tests can see a full loss rebuild everything.
class CRecordingDevice : public CGfxDevice
{
public:
    CRecordingDevice(const PresentParameters& params, std::shared_ptr<CCallLog> log, uint32_t clientWidth,
                     uint32_t clientHeight, uint32_t queryPendingPolls);
    ~CRecordingDevice() override;

    // Contexts made so far (1 after creation, one more per full-loss reset).
    uint32_t GetContextCount() const { return m_Contexts; }
    // Device objects created for textures, including rebuilds.
    uint32_t GetTextureObjectCount() const { return m_TextureObjects; }
    // Texture uploads (one per writing unlock).
    uint32_t GetUploadCount() const { return m_Uploads; }

    // Device objects created for pixel shaders, including rebuilds.
    uint32_t GetShaderObjectCount() const { return m_ShaderObjects; }
    // The next compilation fails with these messages, as the driver's compiler would report them.
    void FailNextCompile(std::string errors) { m_CompileErrors = std::move(errors); m_FailCompile = true; }

    void SetClientSize(uint32_t width, uint32_t height);
    void SetQueryPendingPolls(uint32_t polls) { m_QueryPendingPolls = polls; }

protected:
    bool OnCreateTexture(CGfxTexture& texture) override;
    void OnUploadTexture(CGfxTexture& texture) override;
    bool OnReadTexture(CGfxTexture& texture) override;
    void OnDestroyTexture(CGfxTexture& texture) override;
    void OnClear(const std::vector<ClearRect>& rects, uint32_t color) override;
    void OnDraw(uint32_t primitiveType, const PretransformedVertex* vertices, uint32_t count) override;
    void OnSetRenderTarget(CGfxTexture* texture) override;
    Result OnPresent() override;
    bool OnReset(const PresentParameters& params, bool recreateContext) override;
    void OnDrawableSize(uint32_t& width, uint32_t& height) override;
    bool OnReadBackBuffer(std::vector<uint32_t>& pixels) override;
    uint32_t OnMaxTextureSize() override { return kMaxTextureSize; }
    uintptr_t OnIssueQuery(uintptr_t previous) override;
    bool OnQueryDone(uintptr_t handle, bool flush) override;
    void OnWaitQuery(uintptr_t handle, uint32_t milliseconds) override;
    void OnDestroyQuery(uintptr_t handle) override;
    bool OnCompileShader(const std::string& source, std::string& errors) override;
    bool OnCreatePixelShader(CGfxPixelShader& shader) override;
    void OnDestroyPixelShader(CGfxPixelShader& shader) override;

private:
    uint32_t m_ClientWidth;
    uint32_t m_ClientHeight;
    uint32_t m_QueryPendingPolls;
    uint32_t m_Contexts = 1;
    uint32_t m_TextureObjects = 0;
    uint32_t m_Uploads = 0;
    uint32_t m_ShaderObjects = 0;
    bool m_FailCompile = false;
    std::string m_CompileErrors;
    uintptr_t m_NextQuery = 1;
    std::map<uintptr_t, uint32_t> m_PendingPolls;
};

} // namespace zq::platform::gfx
