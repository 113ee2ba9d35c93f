#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace zq::platform::gfx {

// The entry points past OpenGL 1.1, looked up in the current context. Framebuffer objects come from
// the core names or the EXT extension, whichever the context offers; fences are optional.
struct GlFunctions
{
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    void(APIENTRY* ClientActiveTexture)(GLenum texture) = nullptr; // compatibility only: no glext type
    PFNGLBLENDEQUATIONPROC BlendEquation = nullptr;

    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;

    PFNGLFENCESYNCPROC FenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
    PFNGLDELETESYNCPROC DeleteSync = nullptr;

    // False when the context lacks multitexturing (OpenGL 1.3), which drawing cannot do without.
    bool Load();
    bool HasFramebuffers() const { return GenFramebuffers != nullptr; }
    bool HasSync() const { return FenceSync != nullptr; }
};

} // namespace zq::platform::gfx
