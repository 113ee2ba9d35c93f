/*
 * Carries out the graphics device's work through an OpenGL 2.1 compatibility context made with
 * SDL. Create builds the context with its entry points, fixed state, a 1x1 white texture and one
 * streaming vertex buffer that every draw copies its vertices into. Before each clear or draw,
 * Prepare sends projection, scissor, program and stage states only when the base device's state
 * serial has moved past m_AppliedSerial, binding just the textures when only they changed; each
 * method that disturbs GL state sets m_AppliedSerial to 0 to force a full pass. Textures mirror
 * their shadows, render targets get a framebuffer each, pixel shaders link with a pass-through
 * vertex stage, and queries are fence syncs or, without them, glFinish.
 */
#include "engine/platform/gfx/gl/GlDevice.h"

#include "engine/core/Log.h"
#include "engine/platform/gfx/ShaderText.h"
#include "engine/platform/sys/FreedMemory.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace zq::platform::gfx {

namespace {

// Every type not listed, triangle lists included, draws as GL_TRIANGLES.
GLenum Mode(uint32_t primitiveType)
{
    switch (primitiveType) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// The vertex stage every pixel shader is linked with: it hands on what the fixed-function stages
// would, so a shader reads gl_Color and gl_TexCoord[0..1] as the combiners do.
const char* const kPassThrough = "void main()\n"
                                 "{\n"
                                 "    gl_Position = ftransform();\n"
                                 "    gl_FrontColor = gl_Color;\n"
                                 "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                                 "    gl_TexCoord[1] = gl_MultiTexCoord1;\n"
                                 "}\n";

// Info logs are sized with their terminating NUL and often end in a line break; both go so the
// message prints on one line.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Drains every pending error flag, so a glGetError right after the next calls reports only those
// calls.
void ClearErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A software rasteriser (Mesa's llvmpipe) bins every draw's state into memory of its own, about ten
// kilobytes a texture change, and frees it all once the frame is drawn: without the allocator keeping
// freed memory (see FreedMemory.cpp), every frame faults it all in again. Said once a process, so
// that a program that does not ask for it learns why.
void WarnIfFreedMemoryGoesBack()
{
    // A static local is initialised once per process, so the check and the warning run on the
    // first device only.
    static const bool warned = [] {
        if (!IsFreedMemoryKept())
            diag::CLog::Instance().Print("graphics", diag::LogWarning,
                                         "the allocator keeps no freed memory (KeepFreedMemory was not "
                                         "called first in main, or the allocator refused it)");
        return true;
    }();
    static_cast<void>(warned);
}

} // namespace

// device is emptied first, so every failure leaves it null: D3DERR_INVALIDCALL without a window,
// D3DERR_NOTAVAILABLE when no usable context can be made.
Result CGlDevice::Create(SDL_Window* window, const PresentParameters& params,
                         std::unique_ptr<CGfxDevice>& device)
{
    device.reset();
    if (!window)
        return D3DERR_INVALIDCALL;
    WarnIfFreedMemoryGoesBack();
    std::unique_ptr<CGlDevice> made(new CGlDevice(window));
    if (!made->MakeContext(params))
        return D3DERR_NOTAVAILABLE;
    made->InitFrameState(params);
    device = std::move(made);
    return D3D_OK;
}

// The context is made current before anything is deleted, so Shutdown and the deletions below act
// on this device's context.
CGlDevice::~CGlDevice()
{
    if (!m_Context) {
        Shutdown();
        return;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    Shutdown();
    glDeleteTextures(1, &m_White);
    m_Gl.DeleteBuffers(1, &m_Stream);
    SDL_GL_DeleteContext(m_Context);
}

// On every failure the objects made so far are deleted and m_Context is left null, which each On
// method checks before touching GL.
bool CGlDevice::MakeContext(const PresentParameters& params)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "OpenGL context cannot be created: %s",
                                     SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    if (!m_Gl.Load()) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        diag::CLog::Instance().Print("graphics", diag::LogError,
                                     "OpenGL 1.5 or later needed, the context has %s",
                                     version ? version : "none");
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
        return false;
    }
    if (!m_Gl.HasFramebuffers())
        diag::CLog::Instance().Print("graphics", diag::LogWarning,
                                     "OpenGL without framebuffer objects: render targets unavailable");
    SetSwapInterval(params);
    // Read once per context; OnMaxTextureSize clamps it.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTextureSize);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glShadeModel(GL_SMOOTH);
    // Rows of 32-bit pixels are always a multiple of 4 bytes, so uploads and reads need no
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);

    const GLubyte white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A 1x1 opaque white texture, handed to the stage-state applier in Prepare along with the
    // stage textures.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // The arrays point into the stream buffer once and for all; a draw says where its vertices
    // start. Coordinate arrays are off until a unit reads them.
    m_Gl.GenBuffers(1, &m_Stream);
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_Stream);
    const GLsizei stride = sizeof(GlVertex);
    // With a buffer bound, these pointers are byte offsets into it, taken from the GlVertex
    // layout, not addresses in memory.
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GlVertex, x)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(GlVertex, rgba)));
    for (uint32_t unit = 0; unit < kMaxStages; ++unit) {
        m_Gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GlVertex, u)));
    }
    m_Gl.ClientActiveTexture(GL_TEXTURE0);
    m_TexCoordUnits = 0;
    // The context exists but no vertices can be streamed, so everything made above is undone and
    // the device reports no context.
    if (!SizeStream(kStreamVertices)) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "no memory for the vertex buffer");
        m_Gl.DeleteBuffers(1, &m_Stream);
        glDeleteTextures(1, &m_White);
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
        m_Stream = 0;
        m_White = 0;
        return false;
    }
    // 0 means nothing is applied yet, so the first Prepare sends every state.
    m_AppliedSerial = 0;
    return true;
}

// Reallocates the buffer's store with no data at the given size and starts writing from its front;
// after a GL error m_StreamVertices is 0, so the next draw tries to grow it again.
bool CGlDevice::SizeStream(uint32_t vertices)
{
    ClearErrors();
    m_Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * static_cast<GLsizeiptr>(sizeof(GlVertex)),
                    nullptr, GL_STREAM_DRAW);
    m_StreamNext = 0;
    if (glGetError() != GL_NO_ERROR) {
        m_StreamVertices = 0;
        return false;
    }
    m_StreamVertices = vertices;
    return true;
}

bool CGlDevice::StreamVertices(const PretransformedVertex* vertices, uint32_t count, GLint& first)
{
    if (count > m_StreamVertices) {
        // Doubles from the current or usual size until the draw fits: 3 * kStreamVertices vertices
        // against kStreamVertices make 4 * kStreamVertices.
        uint32_t size = std::max(m_StreamVertices, kStreamVertices);
        while (size < count)
            size *= 2;
        if (!SizeStream(size)) {
            diag::CLog::Instance().Print("graphics", diag::LogError, "no memory for a draw of %u vertices", count);
            // Back to the usual size for the next draws.
            SizeStream(kStreamVertices);
            return false;
        }
    } else if (count > m_StreamVertices - m_StreamNext) {
        // From the front again: the driver orders an update after the queued draws that read the
        // old vertices.
        m_StreamNext = 0;
    }
    m_Scratch.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const PretransformedVertex& in = vertices[i];
        GlVertex& out = m_Scratch[i];
        out.x = in.x;
        out.y = in.y;
        out.u = in.u;
        out.v = in.v;
        // diffuse is 0xAARRGGBB and the colour array reads bytes R, G, B, A: 0x80FF4000 becomes
        // {0xFF, 0x40, 0x00, 0x80}.
        out.rgba[0] = static_cast<GLubyte>(in.diffuse >> 16);
        out.rgba[1] = static_cast<GLubyte>(in.diffuse >> 8);
        out.rgba[2] = static_cast<GLubyte>(in.diffuse);
        out.rgba[3] = static_cast<GLubyte>(in.diffuse >> 24);
    }
    const GLsizeiptr size = static_cast<GLsizeiptr>(sizeof(GlVertex));
    m_Gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_StreamNext) * size,
                       static_cast<GLsizeiptr>(count) * size, m_Scratch.data());
    // The vertices' index within the buffer, the first argument of glDrawArrays.
    first = static_cast<GLint>(m_StreamNext);
    m_StreamNext += count;
    return true;
}

void CGlDevice::FeedTexCoords()
{
    // There is one coordinate pair; every enabled stage reads it.
    uint32_t units = 0;
    for (uint32_t unit = 0; unit < kMaxStages; ++unit) {
        // With a program bound every unit gets coordinates, since the shader may read
        // gl_TexCoord[1] whatever the stage states say.
        if (m_States.UnitEnabled(unit) || m_ProgramActive)
            units |= 1u << unit;
    }
    // m_TexCoordUnits caches the enabled mask, so a draw with an unchanged mask makes no
    // client-state calls.
    if (units == m_TexCoordUnits)
        return;
    for (uint32_t unit = 0; unit < kMaxStages; ++unit) {
        const uint32_t bit = 1u << unit;
        if ((units & bit) == (m_TexCoordUnits & bit))
            continue;
        m_Gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        if (units & bit)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Unit 0 is left client-active, as MakeContext leaves it.
    m_Gl.ClientActiveTexture(GL_TEXTURE0);
    m_TexCoordUnits = units;
}

void CGlDevice::SetSwapInterval(const PresentParameters& params)
{
    // Immediate presentation does not wait for the vertical retrace; a driver that refuses keeps its own.
    SDL_GL_SetSwapInterval(params.presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
}

// Binds the current render target's framebuffer, or 0 for the window; without framebuffer objects
// only the window exists.
void CGlDevice::BindTarget()
{
    if (!m_Gl.HasFramebuffers())
        return;
    CGfxTexture* target = CurrentTargetTexture();
    m_Gl.BindFramebuffer(GL_FRAMEBUFFER, target ? static_cast<GLuint>(target->Backend().target) : 0);
}

void CGlDevice::Prepare()
{
    CGfxTexture* textures[kMaxStages];
    for (uint32_t s = 0; s < kMaxStages; ++s)
        textures[s] = GetTexture(s);
    // m_AppliedSerial 0 skips both shortcuts, so a full pass follows.
    if (m_AppliedSerial != 0) {
        if (m_AppliedSerial == StateSerial())
            return;
        // Only textures were bound since (a sprite batch changing pictures): binding them is all,
        // as sending every state again makes the driver validate its whole pipeline each draw.
        if (StateSerial() - m_AppliedSerial == TextureSerial() - m_AppliedTextureSerial) {
            m_States.ApplyTextures(States(), textures, m_White, m_ProgramActive);
            m_AppliedSerial = StateSerial();
            m_AppliedTextureSerial = TextureSerial();
            return;
        }
    }
    const GLsizei width = static_cast<GLsizei>(CurrentTargetWidth());
    const GLsizei height = static_cast<GLsizei>(CurrentTargetHeight());
    const bool flipped = Flipped();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Pixel centres sit on whole numbers: the target's edges are half a pixel out.
    if (flipped)
        glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1.0, 1.0);
    else
        glOrtho(-0.5, width - 0.5, -0.5, height - 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);

    const Viewport& view = CurrentViewport();
    glEnable(GL_SCISSOR_TEST);
    // GL's scissor origin is the bottom-left corner; with height 600, view.y 100 and view.height
    // 200 a flipped target gets y = 300.
    const GLint y = flipped ? height - static_cast<GLint>(view.y + view.height) : static_cast<GLint>(view.y);
    glScissor(static_cast<GLint>(view.x), y, static_cast<GLsizei>(view.width),
              static_cast<GLsizei>(view.height));

    // The program goes first so that Apply knows whether a shader reads the stages.
    const GLuint program = UseProgram();
    m_States.Apply(States(), textures, m_White, flipped, program != 0);
    m_AppliedSerial = StateSerial();
    m_AppliedTextureSerial = TextureSerial();
}

// m_ProgramActive follows the shader set on the device even without GLSL support, and
// FeedTexCoords reads it. Every float constant is sent again on each full pass, with the call
// chosen by how many columns it uses.
GLuint CGlDevice::UseProgram()
{
    CGfxPixelShader* shader = GetPixelShader();
    const GLuint program = shader ? static_cast<GLuint>(shader->Backend().object) : 0;
    m_ProgramActive = program != 0;
    if (!m_Gl.HasShaders())
        return 0;
    m_Gl.UseProgram(program);
    if (!program)
        return 0;
    const std::vector<ShaderConstant>& constants = shader->GetConstants();
    const std::vector<int32_t>& locations = shader->Backend().locations;
    for (size_t i = 0; i < constants.size() && i < locations.size(); ++i) {
        const ShaderConstant& c = constants[i];
        if (c.set != ShaderConstant::Float4 || locations[i] < 0)
            continue;
        const GLfloat* value = PixelShaderConstant(c.index);
        switch (c.columns) {
        case 1:
            m_Gl.Uniform1fv(locations[i], 1, value);
            break;
        case 2:
            m_Gl.Uniform2fv(locations[i], 1, value);
            break;
        case 3:
            m_Gl.Uniform3fv(locations[i], 1, value);
            break;
        default:
            m_Gl.Uniform4fv(locations[i], 1, value);
            break;
        }
    }
    return program;
}

GLuint CGlDevice::CompileStage(GLenum type, const std::string& source, std::string& errors)
{
    // The length is passed as a GLint, so longer text cannot be described to the driver.
    if (source.size() > static_cast<size_t>(INT_MAX)) {
        errors = "shader text too long";
        return 0;
    }
    const GLuint stage = m_Gl.CreateShader(type);
    if (!stage) {
        errors = "no shader object could be made";
        return 0;
    }
    const GLchar* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    m_Gl.ShaderSource(stage, 1, &text, &length);
    m_Gl.CompileShader(stage);
    GLint compiled = GL_FALSE;
    m_Gl.GetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return stage;
    GLint size = 0;
    m_Gl.GetShaderiv(stage, GL_INFO_LOG_LENGTH, &size);
    // The log length reported includes the terminating NUL, which Trimmed removes.
    std::string log(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        m_Gl.GetShaderInfoLog(stage, size, nullptr, &log[0]);
    errors = Trimmed(log);
    if (errors.empty())
        errors = "the shader does not compile";
    // A stage that failed is deleted here, so callers own only stages that compiled.
    m_Gl.DeleteShader(stage);
    return 0;
}

// Compiles only to check the source; the stage is deleted at once and no program is made.
bool CGlDevice::OnCompileShader(const std::string& source, std::string& errors)
{
    if (!m_Context || !m_Gl.HasShaders()) {
        errors = "OpenGL without GLSL: no pixel shaders";
        return false;
    }
    const GLuint stage = CompileStage(GL_FRAGMENT_SHADER, source, errors);
    if (!stage)
        return false;
    m_Gl.DeleteShader(stage);
    return true;
}

bool CGlDevice::OnCreatePixelShader(CGfxPixelShader& shader)
{
    if (!m_Context || !m_Gl.HasShaders()) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "OpenGL without GLSL: no pixel shaders");
        return false;
    }
    // Both stages speak the fragment code's GLSL version, so they link on any driver.
    const int version = CShaderText::Version(shader.GetCode());
    // A version of 0 means the fragment source has no "#version" line, and the vertex stage gets
    // none either.
    const std::string vertexSource =
        (version > 0 ? "#version " + std::to_string(version) + "\n" : std::string()) + kPassThrough;
    std::string errors;
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, errors);
    // The fragment stage is compiled only after the vertex stage succeeds, so errors holds the
    // first failure.
    const GLuint fragment = vertex ? CompileStage(GL_FRAGMENT_SHADER, shader.GetCode(), errors) : 0;
    GLuint program = 0;
    if (fragment) {
        program = m_Gl.CreateProgram();
        m_Gl.AttachShader(program, vertex);
        m_Gl.AttachShader(program, fragment);
        m_Gl.LinkProgram(program);
        GLint linked = GL_FALSE;
        m_Gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            GLint size = 0;
            m_Gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
            std::string log(size > 0 ? static_cast<size_t>(size) : 0, '\0');
            if (size > 0)
                m_Gl.GetProgramInfoLog(program, size, nullptr, &log[0]);
            errors = Trimmed(log);
            m_Gl.DeleteProgram(program);
            program = 0;
        }
    }
    // A linked program keeps its stages' code; the stage objects go now.
    if (vertex)
        m_Gl.DeleteShader(vertex);
    if (fragment)
        m_Gl.DeleteShader(fragment);
    if (!program) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "pixel shader cannot be built: %s",
                                     errors.c_str());
        return false;
    }

    // Samplers read the stages in declaration order; constants are looked up once.
    CGfxPixelShader::BackendData& data = shader.Backend();
    data.object = program;
    data.locations.clear();
    // Sampler uniforms can only be set on the program in use; each sampler's index is the texture
    // unit it reads. locations runs parallel to the constants, with -1 where the driver has no
    // such uniform.
    m_Gl.UseProgram(program);
    for (const ShaderConstant& c : shader.GetConstants()) {
        const GLint location = m_Gl.GetUniformLocation(program, c.name.c_str());
        data.locations.push_back(location);
        if (c.set == ShaderConstant::Sampler && location >= 0)
            m_Gl.Uniform1i(location, static_cast<GLint>(c.index));
    }
    // Unbinding the program leaves GL out of step with what was applied, hence the reset of
    // m_AppliedSerial.
    m_Gl.UseProgram(0);
    m_AppliedSerial = 0;
    return true;
}

void CGlDevice::OnDestroyPixelShader(CGfxPixelShader& shader)
{
    const GLuint program = static_cast<GLuint>(shader.Backend().object);
    if (m_Context && program && m_Gl.HasShaders())
        m_Gl.DeleteProgram(program);
    // The backend data is reset even without a context, so a later Prepare never uses the deleted
    // program's name.
    shader.Backend() = CGfxPixelShader::BackendData();
    m_AppliedSerial = 0;
}

bool CGlDevice::OnCreateTexture(CGfxTexture& texture)
{
    if (!m_Context)
        return false;
    // Only errors from this creation, such as running out of memory for the image, decide failure
    // below.
    ClearErrors();
    // X8R8G8B8 textures read as opaque whatever their fourth byte holds.
    const GLint internal = texture.GetFormat() == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL_BGRA with unsigned bytes reads each little-endian 0xAARRGGBB pixel as B, G, R, A, so the
    // shadow's pixels go up unchanged.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, static_cast<GLsizei>(texture.GetWidth()),
                 static_cast<GLsizei>(texture.GetHeight()), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 texture.GetShadow().Pixels());
    // Binding the new texture changed what is bound to the current unit, so the next Prepare sends
    // everything again.
    m_AppliedSerial = 0;
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    CGfxTexture::BackendData& data = texture.Backend();
    data = CGfxTexture::BackendData();
    data.object = name;
    if (!texture.IsRenderTarget())
        return true;

    if (!m_Gl.HasFramebuffers()) {
        glDeleteTextures(1, &name);
        data.object = 0;
        return false;
    }
    GLuint framebuffer = 0;
    m_Gl.GenFramebuffers(1, &framebuffer);
    m_Gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const GLenum status = m_Gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Binding the new framebuffer for its check moved GL away from the current target, so it is
    // bound again whatever the status.
    BindTarget();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "render target %ux%u incomplete: %x",
                                     texture.GetWidth(), texture.GetHeight(), status);
        m_Gl.DeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &name);
        data.object = 0;
        return false;
    }
    data.target = framebuffer;
    return true;
}

void CGlDevice::OnUploadTexture(CGfxTexture& texture)
{
    if (!m_Context || !texture.Backend().object)
        return;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.Backend().object));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture.GetWidth()),
                    static_cast<GLsizei>(texture.GetHeight()), GL_BGRA, GL_UNSIGNED_BYTE,
                    texture.GetShadow().Pixels());
    m_AppliedSerial = 0;
}

bool CGlDevice::OnReadTexture(CGfxTexture& texture)
{
    // Only render targets have a framebuffer to read from; other textures are read from their
    // shadow alone.
    if (!m_Context || !texture.Backend().target)
        return false;
    m_Gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(texture.Backend().target));
    glReadPixels(0, 0, static_cast<GLsizei>(texture.GetWidth()), static_cast<GLsizei>(texture.GetHeight()),
                 GL_BGRA, GL_UNSIGNED_BYTE, texture.Shadow().Pixels());
    // The framebuffer bound for reading is replaced by the current target again.
    BindTarget();
    return true;
}

void CGlDevice::OnDestroyTexture(CGfxTexture& texture)
{
    CGfxTexture::BackendData& data = texture.Backend();
    if (m_Context) {
        if (data.target) {
            const GLuint framebuffer = static_cast<GLuint>(data.target);
            m_Gl.DeleteFramebuffers(1, &framebuffer);
        }
        const GLuint name = static_cast<GLuint>(data.object);
        if (name)
            glDeleteTextures(1, &name);
    }
    // Names and framebuffer are cleared even without a context, since they died with it.
    data = CGfxTexture::BackendData();
    m_AppliedSerial = 0;
}

void CGlDevice::OnClear(const std::vector<ClearRect>& rects, uint32_t color)
{
    if (!m_Context)
        return;
    // Prepare sets target, viewport and scissor first; the loop then moves the scissor to each
    // rectangle, since glClear obeys the scissor test.
    Prepare();
    // The colour is 0xAARRGGBB: 0xFF336699 clears to 0.2, 0.4, 0.6 with alpha 1.
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 (color >> 24) / 255.0f);
    const GLint height = static_cast<GLint>(CurrentTargetHeight());
    for (const ClearRect& r : rects) {
        // On a flipped target of height 600, a rectangle from y1 10 to y2 50 starts at GL row 550.
        const GLint y = Flipped() ? height - r.y2 : r.y1;
        glScissor(r.x1, y, r.x2 - r.x1, r.y2 - r.y1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The scissor belongs to the viewport again at the next draw.
    m_AppliedSerial = 0;
}

void CGlDevice::OnDraw(uint32_t primitiveType, const PretransformedVertex* vertices, uint32_t count)
{
    if (!m_Context)
        return;
    Prepare();
    GLint first = 0;
    // A draw whose vertices cannot be streamed is dropped; the error was logged.
    if (!StreamVertices(vertices, count, first))
        return;
    // Runs after Prepare, which sets m_ProgramActive on a full pass.
    FeedTexCoords();
    glDrawArrays(Mode(primitiveType), first, static_cast<GLsizei>(count));
}

// The new target is not needed here: BindTarget reads the current one from the base device.
void CGlDevice::OnSetRenderTarget(CGfxTexture*)
{
    if (!m_Context)
        return;
    BindTarget();
    m_AppliedSerial = 0;
}

Result CGlDevice::OnPresent()
{
    // Without a context nothing is swapped, yet the result is still D3D_OK.
    if (m_Context)
        SDL_GL_SwapWindow(m_Window);
    return D3D_OK;
}

bool CGlDevice::OnReset(const PresentParameters& params, bool recreateContext)
{
    // Recreating is also the way back for a device whose context was lost or never made.
    if (recreateContext || !m_Context) {
        // The old context takes every object made in it along.
        if (m_Context) {
            SDL_GL_MakeCurrent(m_Window, nullptr);
            SDL_GL_DeleteContext(m_Context);
            m_Context = nullptr;
            // The names died with the context, and zeroing them keeps the destructor and the next
            // MakeContext from using them.
            m_White = 0;
            m_Stream = 0;
        }
        return MakeContext(params);
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    SetSwapInterval(params);
    // A framebuffer left bound from before is dropped, so drawing goes to the window until a
    // target is set again.
    if (m_Gl.HasFramebuffers())
        m_Gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    m_AppliedSerial = 0;
    return true;
}

void CGlDevice::OnDrawableSize(uint32_t& width, uint32_t& height)
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    // A negative size from SDL becomes 0.
    width = w > 0 ? static_cast<uint32_t>(w) : 0;
    height = h > 0 ? static_cast<uint32_t>(h) : 0;
}

bool CGlDevice::OnReadBackBuffer(std::vector<uint32_t>& pixels)
{
    const uint32_t width = GetBackBufferWidth();
    const uint32_t height = GetBackBufferHeight();
    if (!m_Context || width == 0 || height == 0)
        return false;
    if (m_Gl.HasFramebuffers())
        m_Gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Reads whichever buffer is being drawn to, GL_BACK unless the driver says otherwise.
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
                 rows.data());
    BindTarget();
    // OpenGL's rows run bottom-up; the back buffer has no alpha to speak of.
    pixels.resize(rows.size());
    for (uint32_t y = 0; y < height; ++y) {
        // GL row 0 is the bottom: with height 480, output row 0 comes from GL row 479.
        const uint32_t* src = &rows[static_cast<size_t>(height - 1 - y) * width];
        uint32_t* dst = &pixels[static_cast<size_t>(y) * width];
        for (uint32_t x = 0; x < width; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return true;
}

uint32_t CGlDevice::OnMaxTextureSize()
{
    // The driver's limit clamped to kMaxTextureSize; a driver reporting nothing positive gets
    // kMaxTextureSize.
    return m_MaxTextureSize > 0 ? std::min<uint32_t>(kMaxTextureSize, static_cast<uint32_t>(m_MaxTextureSize))
                                : kMaxTextureSize;
}

// Each query replaces the previous fence with a new one. Without sync objects glFinish waits for
// all queued work and the handle is 0, which OnQueryDone reports as done.
uintptr_t CGlDevice::OnIssueQuery(uintptr_t previous)
{
    if (!m_Context)
        return 0;
    if (!m_Gl.HasSync()) {
        glFinish();
        return 0;
    }
    if (previous)
        m_Gl.DeleteSync(reinterpret_cast<GLsync>(previous));
    return reinterpret_cast<uintptr_t>(m_Gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
}

bool CGlDevice::OnQueryDone(uintptr_t handle, bool flush)
{
    if (!m_Context || !m_Gl.HasSync())
        return true;
    // A timeout of 0 polls without waiting; the flush bit sends queued commands to the GPU so the
    // fence can be reached.
    const GLenum status =
        m_Gl.ClientWaitSync(reinterpret_cast<GLsync>(handle), flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    return status != GL_TIMEOUT_EXPIRED;
}

void CGlDevice::OnWaitQuery(uintptr_t handle, uint32_t milliseconds)
{
    if (m_Context && m_Gl.HasSync())
        m_Gl.ClientWaitSync(reinterpret_cast<GLsync>(handle), GL_SYNC_FLUSH_COMMANDS_BIT,
                            static_cast<GLuint64>(milliseconds) * 1000000u);
}

void CGlDevice::OnDestroyQuery(uintptr_t handle)
{
    // Without sync objects the handle is 0 and there is nothing to delete.
    if (m_Context && m_Gl.HasSync())
        m_Gl.DeleteSync(reinterpret_cast<GLsync>(handle));
}

} // namespace zq::platform::gfx
