// The renderer against the raw floor and against LÖVE, in the same run, on the reference scene: 2000
// rotated, tinted, alpha-blended 64 x 64 quads alternating between 8 textures at 1024 x 768, drawn
// every frame
//  - through the renderer on the OpenGL device (offscreen, Mesa's software rasteriser here, with
//    its threads),
//  - by a minimal OpenGL client-array loop (two triangles a quad) in its own context on its own
//    window of the same size,
//  - by LÖVE 11 (bench/peers/love/main.lua, the same quads in the same order) in a process of its
//    own, kLoveFrames frames a run, timed and counted by the script past its start-up; skipped when
//    `love` is not installed,
//  - through the renderer on the recording device, which draws nothing: the renderer's own CPU cost.
//    It runs after all the rest, once the OpenGL device is gone: switching the renderer's device
//    between repetitions made a new context each time, which the frames after it paid for.
// Both OpenGL frames here clear, draw with the same blending, filtering and texture changes, present
// and wait for the frame to finish. Frames per second, the ratios of the frame times (wall time) with
// the page faults a frame, and the renderer's CPU time per quad are printed at the end. The CPU
// column of both OpenGL rows is that of every thread of the process, Mesa's rasteriser threads
// included: the work a frame costs, which a loaded machine does not stretch as it does wall time.
//
// Runs headless: SDL_VIDEODRIVER defaults to "offscreen".

#include "bench/RatioReporter.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"
#include "engine/platform/sys/FreedMemory.h"
#include "engine/platform/win/PlatformWindow.h"

#include <SDL.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zq::graphics::CDirect3D;
using zq::graphics::CRenderer;
using zq::graphics::CTexture;
namespace gfx = zq::platform::gfx;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 2000;
constexpr int kTextures = 8;
constexpr int kTextureSize = 64;
constexpr int kLoveFrames = 300;
// Frames drawn before a new renderer setup is timed (the LÖVE script warms up its own).
constexpr int kWarmUpFrames = 3;
const char kLoveLabel[] = "renderer: frame time / LÖVE 11";

struct Quad {
    // Corners clockwise from the top left, as the texture's corners map onto them.
    zq::misc::Poly<4> corners;
    uint32_t color;
    int texture;
};

// The same scene every run.
const std::vector<Quad>& Scene()
{
    static const std::vector<Quad> scene = [] {
        std::vector<Quad> quads;
        uint32_t seed = 12345;
        auto next = [&]() {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        const float half = kTextureSize / 2.0f;
        for (int i = 0; i < kQuads; ++i) {
            const float cx = half + static_cast<float>(next() % static_cast<uint32_t>(kWidth - kTextureSize));
            const float cy = half + static_cast<float>(next() % static_cast<uint32_t>(kHeight - kTextureSize));
            const float angle = static_cast<float>(next() % 3600) * 3.14159265f / 1800.0f;
            const float c = std::cos(angle), s = std::sin(angle);
            Quad q;
            const float offsets[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
            for (int k = 0; k < 4; ++k) {
                q.corners.points[k].x = cx + offsets[k][0] * c - offsets[k][1] * s;
                q.corners.points[k].y = cy + offsets[k][0] * s + offsets[k][1] * c;
            }
            q.color = 0x80000000u | (next() & 0x7FFFFFFFu) | 0x00404040u;
            q.texture = i % kTextures;
            quads.push_back(q);
        }
        return quads;
    }();
    return scene;
}

// Texture t: a soft disc whose colour depends on t, transparent at the corners.
std::vector<uint32_t> TexturePixels(int t)
{
    std::vector<uint32_t> pixels(kTextureSize * kTextureSize);
    const uint32_t tint[kTextures] = {0x00FF8040u, 0x0040FF80u, 0x008040FFu, 0x00FFFFFFu,
                                      0x00FFFF40u, 0x0040FFFFu, 0x00FF40FFu, 0x00808080u};
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const float dx = x - kTextureSize / 2 + 0.5f, dy = y - kTextureSize / 2 + 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy) / (kTextureSize / 2);
            const uint32_t alpha = d >= 1.0f ? 0u : static_cast<uint32_t>(255 * (1.0f - d * d));
            pixels[y * kTextureSize + x] = alpha << 24 | tint[t];
        }
    }
    return pixels;
}

zq::platform::CPlatformWindow* MakeWindow(const wchar_t* title)
{
    auto* window = new zq::platform::CPlatformWindow;
    zq::platform::CPlatformWindow::Params params;
    params.title = title;
    params.width = kWidth;
    params.height = kHeight;
    params.openGl = true;
    params.visible = false;
    if (!window->Create(params)) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        std::exit(1);
    }
    return window;
}

// The renderer with the scene's textures on a device of one backend; made again when the backend
// changes.
class CRendererSetup {
public:
    static CRendererSetup& For(gfx::Backend backend)
    {
        std::unique_ptr<CRendererSetup>& setup = Current();
        if (!setup || setup->m_Backend != backend) {
            setup.reset();
            setup.reset(new CRendererSetup(backend));
            // A new context compiles the driver's shaders at its first draws: not part of a frame.
            for (int i = 0; i < kWarmUpFrames; ++i)
                setup->Frame();
        }
        // The raw loop's context may be current.
        if (setup->m_Context)
            SDL_GL_MakeCurrent(setup->m_Window, setup->m_Context);
        return *setup;
    }

    // Before the device holder goes at exit.
    static void Release() { Current().reset(); }

    ~CRendererSetup()
    {
        m_Textures.clear();
        m_Renderer.reset();
        zq::core::CTextureManager::DestroyInstance();
        CDirect3D::Instance().Release(false);
    }

    void Frame()
    {
        if (!m_Renderer->BeginScene()) {
            std::fprintf(stderr, "the renderer skipped a frame\n");
            std::exit(1);
        }
        for (const Quad& q : Scene())
            m_Renderer->RenderTexture(&m_Textures[q.texture], q.corners, 0u, zq::graphics::Color(q.color));
        m_Renderer->EndScene();
    }

private:
    static std::unique_ptr<CRendererSetup>& Current()
    {
        static std::unique_ptr<CRendererSetup> setup;
        return setup;
    }

    explicit CRendererSetup(gfx::Backend backend) : m_Backend(backend)
    {
        gfx::CGfxDriver::SetDefaultBackend(backend);
        CDirect3D::Instance().Release(false);
        static zq::platform::CPlatformWindow* window = MakeWindow(L"renderer");
        const zq::platform::WindowHandle handle = backend == gfx::Backend::OpenGL ? window->GetHandle() : 0;
        if (!CDirect3D::Instance().CreateDevice(handle, 0, 0, false)) {
            std::fprintf(stderr, "no device: %s\n", SDL_GetError());
            std::exit(1);
        }
        if (backend == gfx::Backend::Recording) {
            CDirect3D::Instance().GetDevice()->SetCallLog(nullptr);
        } else {
            m_Window = window->GetSdlWindow();
            m_Context = SDL_GL_GetCurrentContext();
        }
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->SetSourceResolution(kWidth, kHeight);
        m_Renderer->InitWindow(false, true, kWidth, kHeight);
        for (int t = 0; t < kTextures; ++t) {
            zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(kTextureSize,
                                                                                                kTextureSize);
            if (!surface || !surface->Upload(TexturePixels(t).data())) {
                std::fprintf(stderr, "no texture\n");
                std::exit(1);
            }
            m_Textures.emplace_back(surface);
        }
    }

    gfx::Backend m_Backend;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    std::unique_ptr<CRenderer> m_Renderer;
    std::vector<CTexture> m_Textures;
};

// The raw floor: its own context on its own window, client arrays, one glDrawArrays per run of
// quads that share a texture.
class CRawSetup {
public:
    static CRawSetup& Instance()
    {
        static CRawSetup& setup = [] () -> CRawSetup& {
            // The engine's OpenGL device sets the C library's allocator for the whole process
            // (GlDevice.cpp: Mesa's frame memory is kept instead of faulted in again each frame,
            // 5,300 faults a frame without); it is made first so that the floor never runs
            // without that, whichever side's repetition comes first.
            CRendererSetup::For(gfx::Backend::OpenGL);
            static CRawSetup made;
            for (int i = 0; i < kWarmUpFrames; ++i)
                made.Frame();
            return made;
        }();
        return setup;
    }

    void Frame()
    {
        SDL_GL_MakeCurrent(m_Window->GetSdlWindow(), m_Context);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_Vertices.clear();
        int bound = -1;
        auto flush = [&]() {
            if (m_Vertices.empty())
                return;
            glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &m_Vertices[0].x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), m_Vertices[0].rgba);
            glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &m_Vertices[0].u);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Vertices.size()));
            m_Vertices.clear();
        };
        for (const Quad& q : Scene()) {
            if (q.texture != bound) {
                flush();
                glBindTexture(GL_TEXTURE_2D, m_Names[q.texture]);
                bound = q.texture;
            }
            const GLubyte c[4] = {GLubyte(q.color >> 16), GLubyte(q.color >> 8), GLubyte(q.color),
                                  GLubyte(q.color >> 24)};
            static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3})
                m_Vertices.push_back(
                    {q.corners.points[k].x, q.corners.points[k].y, {c[0], c[1], c[2], c[3]}, kUV[k][0], kUV[k][1]});
        }
        flush();
        SDL_GL_SwapWindow(m_Window->GetSdlWindow());
        glFinish();
    }

private:
    struct Vertex {
        float x, y;
        GLubyte rgba[4];
        float u, v;
    };

    CRawSetup() : m_Window(MakeWindow(L"raw"))
    {
        m_Context = SDL_GL_CreateContext(m_Window->GetSdlWindow());
        if (!m_Context) {
            std::fprintf(stderr, "no context: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_GL_MakeCurrent(m_Window->GetSdlWindow(), m_Context);
        SDL_GL_SetSwapInterval(0);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glGenTextures(kTextures, m_Names);
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, m_Names[t]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         TexturePixels(t).data());
        }
        m_Vertices.reserve(kQuads * 6);
    }

    zq::platform::CPlatformWindow* m_Window;
    SDL_GLContext m_Context = nullptr;
    GLuint m_Names[kTextures] = {};
    std::vector<Vertex> m_Vertices;
};

void RendererGl(benchmark::State& state)
{
    CRendererSetup& setup = CRendererSetup::For(gfx::Backend::OpenGL);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state)
        setup.Frame();
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void RawGl(benchmark::State& state)
{
    CRawSetup& setup = CRawSetup::Instance();
    zq::bench::CCountFaults faults(state);
    for (auto _ : state)
        setup.Frame();
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// Both OpenGL frames in turn, each timed on the wall clock, so that the two sides share whatever
// load the machine has at that moment; the median of the frame-time ratios of the pairs.
void PairedFrames(benchmark::State& state)
{
    zq::bench::RunPairs(
        state,
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
        [] { CRendererSetup::For(gfx::Backend::OpenGL).Frame(); }, [] { CRawSetup::Instance().Frame(); });
}

void RendererRecording(benchmark::State& state)
{
    CRendererSetup& setup = CRendererSetup::For(gfx::Backend::Recording);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state)
        setup.Frame();
    state.counters["per_quad"] = benchmark::Counter(kQuads, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

// `love` on the search path, or empty.
std::string LovePath()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/love";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

// One run of the LÖVE scene: kLoveFrames frames past its start-up, their wall time and the page
// faults of LÖVE's process meanwhile, as the script reports them.
struct LoveRun {
    double seconds = 0.0;
    double faults = 0.0;
};

bool RunLove(const std::string& love, LoveRun& run)
{
    const std::string command =
        "'" + love + "' '" ZQ_BENCH_PEERS_DIR "/love' " + std::to_string(kLoveFrames) + " 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof(line), child)) {
        int frames = 0;
        if (std::sscanf(line, "reference-scene frames %d seconds %lf faults %lf", &frames, &run.seconds,
                        &run.faults) == 3 &&
            frames == kLoveFrames)
            found = true;
    }
    return pclose(child) == 0 && found && run.seconds > 0;
}

// A run of LÖVE is one iteration, timed by the script: the reported time is that of kLoveFrames
// frames.
void Love(benchmark::State& state)
{
    const std::string love = LovePath();
    double faults = 0.0;
    for (auto _ : state) {
        LoveRun run;
        if (!RunLove(love, run)) {
            state.SkipWithError("love did not report its frames");
            return;
        }
        state.SetIterationTime(run.seconds);
        faults += run.faults;
    }
    state.counters["faults"] = benchmark::Counter(faults / kLoveFrames, benchmark::Counter::kAvgIterations);
}

BENCHMARK(RendererGl)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawGl)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PairedFrames)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const bool love = !LovePath().empty();
    if (love)
        benchmark::RegisterBenchmark("Love", Love)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    const auto recording = [] {
        CRendererSetup::Release();
        benchmark::RegisterBenchmark("RendererRecording", RendererRecording)->Unit(benchmark::kMicrosecond);
    };
    return zq::bench::RunRoundsAndCompare(argc, argv, {recording}, [love](const zq::bench::CRatioReporter& r) {
        CRendererSetup::Release();
        const double renderer = r.Seconds("RendererGl", false), raw = r.Seconds("RawGl", false);
        const double cpu = r.Seconds("RendererRecording");
        if (renderer > 0 && raw > 0)
            std::printf("renderer on OpenGL: %.1f frames/s, raw OpenGL loop: %.1f frames/s\n", 1.0 / renderer,
                        1.0 / raw);
        if (cpu > 0)
            std::printf("renderer on the recording device: %.1f ns of CPU per quad\n", cpu / kQuads * 1e9);
        const double loveFrame = r.Seconds("Love", false) / kLoveFrames;
        if (loveFrame > 0)
            std::printf("LÖVE: %.1f frames/s\n", 1.0 / loveFrame);
        zq::bench::CRatioReporter::PrintRatio("renderer: frame time / raw GL", renderer, raw, "<= 1.2",
                                              r.FaultsOf("RendererGl", "RawGl"));
        // The same, frame against frame at the same moments.
        zq::bench::CRatioReporter::PrintValue("renderer: paired frames / raw GL", r.Counter("PairedFrames", "ratio"),
                                              "<= 1.2");
        if (love)
            zq::bench::CRatioReporter::PrintRatio(kLoveLabel, renderer, loveFrame, "<= 1.0",
                                                  r.FaultsOf("RendererGl", "Love"));
        else
            zq::bench::CRatioReporter::PrintSkipped(kLoveLabel, "love is not installed", "<= 1.0");
    });
}
