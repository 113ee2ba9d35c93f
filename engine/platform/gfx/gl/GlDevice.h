#pragma once

#include "engine/platform/gfx/GfxDevice.h"
#include "engine/platform/gfx/gl/GlStates.h"
#include "engine/platform/gfx/gl/GlFunctions.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zq::platform::gfx {

// The OpenGL backend: an OpenGL 2.1 compatibility context (fixed function) on an SDL window.
// Vertices arrive in render-target pixels with pixel centres on whole numbers; the projection puts
// the target's edges at -0.5 and size - 0.5, so a quad from (x - 0.5, y - 0.5) covers whole pixels
// and texel centres land on pixel centres. Textures are RGBA8 objects filled from their shadows;
// render targets are framebuffer objects drawn the right way up (row 0 on top, as locked).
// Event queries are fences, or a finish where the context has none.
//
// Draws go through one vertex buffer object the device keeps for its context: each draw's vertices
// are written behind the previous draw's, and when they no longer fit, from the buffer's start
// again; a draw larger than the whole buffer grows it. Client arrays instead make the driver copy
// every draw into upload memory of its own and be told where the arrays are each time.
class CGlDevice : public CGfxDevice
{
public:
    // The stream buffer's first size, in vertices.
    static constexpr uint32_t kStreamVertices = 1u << 16;

    // The window must have been made for OpenGL. Failures are logged on "graphics".
    static Result Create(SDL_Window* window, const PresentParameters& params,
                         std::unique_ptr<CGfxDevice>& device);
    ~CGlDevice() override;

    SDL_GLContext GetContext() const { return m_Context; }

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
    uint32_t OnMaxTextureSize() override;
    uintptr_t OnIssueQuery(uintptr_t previous) override;
    bool OnQueryDone(uintptr_t handle, bool flush) override;
    void OnWaitQuery(uintptr_t handle, uint32_t milliseconds) override;
    void OnDestroyQuery(uintptr_t handle) override;
    bool OnCompileShader(const std::string& source, std::string& errors) override;
    bool OnCreatePixelShader(CGfxPixelShader& shader) override;
    void OnDestroyPixelShader(CGfxPixelShader& shader) override;

private:
    explicit CGlDevice(SDL_Window* window) : m_Window(window) {}

    bool MakeContext(const PresentParameters& params);
    // (Re)specifies the stream buffer with room for that many vertices and starts it over; false
    // when the driver has no memory for it.
    bool SizeStream(uint32_t vertices);
    // Writes a draw's vertices into the stream buffer; the index of the first, or false when they
    // cannot be held.
    bool StreamVertices(const PretransformedVertex* vertices, uint32_t count, GLint& first);
    // Feeds the texture coordinates to the units that read them.
    void FeedTexCoords();
    void SetSwapInterval(const PresentParameters& params);
    // Binds the framebuffer drawing goes to: the target texture's, or the window's.
    void BindTarget();
    // Brings projection, clipping and states up to date before drawing.
    void Prepare();
    // The current pixel shader's program with its constants sent, or 0 for the fixed-function stages.
    GLuint UseProgram();
    // One compiled stage, or 0 with the compiler's messages.
    GLuint CompileStage(GLenum type, const std::string& source, std::string& errors);
    bool Flipped() const { return CurrentTargetTexture() == nullptr; }

    struct GlVertex
    {
        GLfloat x, y, u, v;
        GLubyte rgba[4];
    };

    SDL_Window* m_Window;
    SDL_GLContext m_Context = nullptr;
    GlFunctions m_Gl;
    CGlStates m_States{m_Gl};
    GLuint m_White = 0;
    GLint m_MaxTextureSize = 0;
    uint32_t m_AppliedSerial = 0; // 0: apply everything before the next draw
    uint32_t m_AppliedTextureSerial = 0;
    bool m_ProgramActive = false;
    std::vector<GlVertex> m_Scratch;
    GLuint m_Stream = 0;
    uint32_t m_StreamVertices = 0; // its size
    uint32_t m_StreamNext = 0;     // where the next draw's vertices go
    uint32_t m_TexCoordUnits = 0;  // a bit a unit whose coordinate array is on
};

} // namespace zq::platform::gfx
