/*
 * Stands in for a GPU backend in tests: each hook either does nothing or updates state that the
 * header's getters and setters expose. Texture and shader objects take ids from running counters
 * that are never reused, so rebuilding after a loss raises the counts. Event queries finish on a
 * per-handle poll countdown kept in m_PendingPolls, which a context recreation empties.
 */
#include "engine/platform/gfx/recording/RecordingDevice.h"

namespace zq::platform::gfx {

CRecordingDevice::CRecordingDevice(const PresentParameters& params, std::shared_ptr<CCallLog> log,
                                   uint32_t clientWidth, uint32_t clientHeight, uint32_t queryPendingPolls)
    : m_ClientWidth(clientWidth), m_ClientHeight(clientHeight), m_QueryPendingPolls(queryPendingPolls)
{
    SetCallLog(std::move(log));
    InitFrameState(params);
}

CRecordingDevice::~CRecordingDevice()
{
    Shutdown();
}

void CRecordingDevice::SetClientSize(uint32_t width, uint32_t height)
{
    m_ClientWidth = width;
    m_ClientHeight = height;
}

bool CRecordingDevice::OnCreateTexture(CGfxTexture& texture)
{
    // Ids start at 1, leaving 0 for a texture with no object, as OnDestroyTexture writes back.
    texture.Backend().object = ++m_TextureObjects;
    return true;
}

void CRecordingDevice::OnUploadTexture(CGfxTexture&)
{
    ++m_Uploads;
}

// Nothing is drawn here, so a render target's shadow already holds all there is.
bool CRecordingDevice::OnReadTexture(CGfxTexture&)
{
    return false;
}

void CRecordingDevice::OnDestroyTexture(CGfxTexture& texture)
{
    texture.Backend().object = 0;
}

void CRecordingDevice::OnClear(const std::vector<ClearRect>&, uint32_t)
{
}

void CRecordingDevice::OnDraw(uint32_t, const PretransformedVertex*, uint32_t)
{
}

void CRecordingDevice::OnSetRenderTarget(CGfxTexture*)
{
}

Result CRecordingDevice::OnPresent()
{
    return D3D_OK;
}

bool CRecordingDevice::OnReset(const PresentParameters&, bool recreateContext)
{
    if (recreateContext) {
        ++m_Contexts;
        // Queries of the lost context are forgotten, so polling their old handles answers done.
        m_PendingPolls.clear();
    }
    return true;
}

void CRecordingDevice::OnDrawableSize(uint32_t& width, uint32_t& height)
{
    width = m_ClientWidth;
    height = m_ClientHeight;
}

bool CRecordingDevice::OnReadBackBuffer(std::vector<uint32_t>&)
{
    return false;
}

uintptr_t CRecordingDevice::OnIssueQuery(uintptr_t previous)
{
    if (previous)
        m_PendingPolls.erase(previous);
    const uintptr_t handle = m_NextQuery++;
    // With queryPendingPolls 2, a new handle answers false twice in OnQueryDone and true from the
    // third poll.
    m_PendingPolls[handle] = m_QueryPendingPolls;
    return handle;
}

// Nothing to wait for: the polls decide when a query is done.
void CRecordingDevice::OnWaitQuery(uintptr_t, uint32_t)
{
}

bool CRecordingDevice::OnQueryDone(uintptr_t handle, bool)
{
    auto it = m_PendingPolls.find(handle);
    // A handle that was never issued, was destroyed, or was cleared by a reset counts as done.
    if (it == m_PendingPolls.end() || it->second == 0)
        return true;
    --it->second;
    return false;
}

void CRecordingDevice::OnDestroyQuery(uintptr_t handle)
{
    m_PendingPolls.erase(handle);
}

// The recording device has no compiler of its own: prepared text passes unless a test asked otherwise.
bool CRecordingDevice::OnCompileShader(const std::string&, std::string& errors)
{
    if (!m_FailCompile)
        return true;
    // The failure is one-shot: the flag and stored messages are cleared, so the next compile
    // passes again.
    m_FailCompile = false;
    errors = std::move(m_CompileErrors);
    m_CompileErrors.clear();
    return false;
}

bool CRecordingDevice::OnCreatePixelShader(CGfxPixelShader& shader)
{
    shader.Backend().object = ++m_ShaderObjects;
    return true;
}

void CRecordingDevice::OnDestroyPixelShader(CGfxPixelShader& shader)
{
    shader.Backend().object = 0;
}

} // namespace zq::platform::gfx
