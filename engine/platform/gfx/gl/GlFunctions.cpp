/*
 * Resolves the OpenGL entry points past 1.1 through SDL from the current context, gated by its
 * version and extensions, so a context must be current before Load. Load clears every pointer
 * first, so loading again for a new context keeps nothing from the old one. Each optional group
 * then comes down to one pointer (GenFramebuffers, CreateShader, FenceSync) that is null unless
 * all of its members resolved, which is what the Has queries test.
 */
#include "engine/platform/gfx/gl/GlFunctions.h"

#include <SDL.h>

namespace zq::platform::gfx {

namespace {

template <typename T> void Find(T& fn, const char* name)
{
    // A name SDL cannot resolve leaves the pointer null.
    fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// A context's version from its version string, "major.minor...".
int Version()
{
    // Without a current context this is null and the version is 0.
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!text)
        return 0;
    int major = 0, minor = 0;
    while (*text >= '0' && *text <= '9')
        major = major * 10 + (*text++ - '0');
    if (*text == '.')
        ++text;
    while (*text >= '0' && *text <= '9')
        minor = minor * 10 + (*text++ - '0');
    // Encodes as major * 10 + minor: "2.1 Mesa" gives 21 and "4.6.0" gives 46, which is compared
    // against 13, 15, 20, 30 and 32 below.
    return major * 10 + minor;
}

} // namespace

bool GlFunctions::Load()
{
    *this = GlFunctions();
    // A version of 0 skips every gated lookup, so Load returns false.
    const int version = Version();
    if (version >= 13) {
        Find(ActiveTexture, "glActiveTexture");
        Find(ClientActiveTexture, "glClientActiveTexture");
    }
    if (version >= 14)
        Find(BlendEquation, "glBlendEquation");
    if (version >= 15) {
        Find(GenBuffers, "glGenBuffers");
        Find(DeleteBuffers, "glDeleteBuffers");
        Find(BindBuffer, "glBindBuffer");
        Find(BufferData, "glBufferData");
        Find(BufferSubData, "glBufferSubData");
    }

    // A name can resolve without the context offering it, so ask by version or extension first.
    if (version >= 30 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) {
        Find(GenFramebuffers, "glGenFramebuffers");
        Find(DeleteFramebuffers, "glDeleteFramebuffers");
        Find(BindFramebuffer, "glBindFramebuffer");
        Find(FramebufferTexture2D, "glFramebufferTexture2D");
        Find(CheckFramebufferStatus, "glCheckFramebufferStatus");
    } else if (SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object")) {
        // Only when neither OpenGL 3.0 nor the ARB extension is there; the EXT names are stored in
        // the same pointers.
        Find(GenFramebuffers, "glGenFramebuffersEXT");
        Find(DeleteFramebuffers, "glDeleteFramebuffersEXT");
        Find(BindFramebuffer, "glBindFramebufferEXT");
        Find(FramebufferTexture2D, "glFramebufferTexture2DEXT");
        Find(CheckFramebufferStatus, "glCheckFramebufferStatusEXT");
    }
    // If any of the five is missing, clearing GenFramebuffers alone makes HasFramebuffers false;
    // the other pointers may stay set.
    if (!GenFramebuffers || !DeleteFramebuffers || !BindFramebuffer || !FramebufferTexture2D ||
        !CheckFramebufferStatus)
        GenFramebuffers = nullptr;

    if (version >= 20) {
        Find(CreateShader, "glCreateShader");
        Find(ShaderSource, "glShaderSource");
        Find(CompileShader, "glCompileShader");
        Find(GetShaderiv, "glGetShaderiv");
        Find(GetShaderInfoLog, "glGetShaderInfoLog");
        Find(DeleteShader, "glDeleteShader");
        Find(CreateProgram, "glCreateProgram");
        Find(AttachShader, "glAttachShader");
        Find(LinkProgram, "glLinkProgram");
        Find(GetProgramiv, "glGetProgramiv");
        Find(GetProgramInfoLog, "glGetProgramInfoLog");
        Find(DeleteProgram, "glDeleteProgram");
        Find(UseProgram, "glUseProgram");
        Find(GetUniformLocation, "glGetUniformLocation");
        Find(Uniform1i, "glUniform1i");
        Find(Uniform1fv, "glUniform1fv");
        Find(Uniform2fv, "glUniform2fv");
        Find(Uniform3fv, "glUniform3fv");
        Find(Uniform4fv, "glUniform4fv");
    }
    // Same rule for the shader group: one missing function turns HasShaders off.
    if (!CreateShader || !ShaderSource || !CompileShader || !GetShaderiv || !GetShaderInfoLog || !DeleteShader ||
        !CreateProgram || !AttachShader || !LinkProgram || !GetProgramiv || !GetProgramInfoLog || !DeleteProgram ||
        !UseProgram || !GetUniformLocation || !Uniform1i || !Uniform1fv || !Uniform2fv || !Uniform3fv || !Uniform4fv)
        CreateShader = nullptr;

    if (version >= 32 || SDL_GL_ExtensionSupported("GL_ARB_sync")) {
        Find(FenceSync, "glFenceSync");
        Find(ClientWaitSync, "glClientWaitSync");
        Find(DeleteSync, "glDeleteSync");
    }
    // Fences need all three calls; otherwise HasSync is false.
    if (!FenceSync || !ClientWaitSync || !DeleteSync)
        FenceSync = nullptr;

    // Only multitexturing and buffer objects decide success; a missing BlendEquation, framebuffer,
    // shader or sync group does not fail the load.
    return ActiveTexture && ClientActiveTexture && GenBuffers && DeleteBuffers && BindBuffer && BufferData &&
           BufferSubData;
}

} // namespace zq::platform::gfx
