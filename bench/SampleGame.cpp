// The sample game, headless through the OpenGL device (SDL's offscreen driver, Mesa with its threads):
//  - a frame of the hall scene (the level "house" as it starts, played by the engine's application:
//    the tick with the level scripts' threads and effects, then the draw and present), its CPU time on
//    the engine's thread set against the 20 ms a frame has at 50 frames a second;
//  - the game's start-up as tavo starts it (program entry, application, declarations, loading window,
//    load) up to the first frame after "Run" (where the scripts open the main menu), from a pack with
//    the binary caches the build ships against one without them, in the same run. The logos are
//    left out of both packs: the slideshow's time is the same with or without caches.
//
// Runs headless: SDL_VIDEODRIVER defaults to "offscreen".

#include "bench/RatioReporter.h"
#include "tools/zqpack/PackBuilder.h"
#include "tools/zqshot/GameShot.h"
#include "tools/zqshot/SampleHall.h"

#include "engine/platform/sys/FileSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kFrameBudget = 0.020;

// Whether a file of the built game folder is a cache that tavo --create-dumps writes.
bool IsWrittenCache(const std::string& path)
{
    const bool bindump = path.size() > 8 && path.compare(path.size() - 8, 8, ".bindump") == 0;
    return (bindump && path != "properties/quest.bindump" && path != "properties/texturesalpha.bindump") ||
           path.find(".bin_utf") != std::string::npos;
}

// A game folder of its own with game.xml and a pack of the built folder's files, without the logos
// and, unless asked for, without the caches.
bool MakeGameFolder(const std::string& folder, bool caches)
{
    fs::create_directories(folder);
    zq::tools::CPackBuilder pack;
    for (const auto& entry : fs::recursive_directory_iterator(ZQ_GAME_DIR)) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = fs::relative(entry.path(), ZQ_GAME_DIR).generic_string();
        if (path == "game.pack" || path == "tavo" || path.rfind("branch/", 0) == 0 || (!caches && IsWrittenCache(path)))
            continue;
        if (!pack.AddFileFrom(path, entry.path().string()))
            return false;
    }
    std::error_code ec;
    fs::copy_file(fs::path(ZQ_GAME_DIR) / "game.xml", fs::path(folder) / "game.xml", ec);
    return !ec && pack.Write(folder + "/game.pack");
}

struct Folders {
    std::string root;
    std::string cached;
    std::string plain;
    bool ok = false;
};

// Made on first use only: a run that times only the hall makes no packs.
bool g_FoldersMade = false;

const Folders& GameFolders()
{
    static Folders folders = [] {
        g_FoldersMade = true;
        Folders f;
        char root[] = "/tmp/zqbench-XXXXXX";
        if (!mkdtemp(root))
            return f;
        f.root = root;
        f.cached = f.root + "/cached";
        f.plain = f.root + "/plain";
        f.ok = MakeGameFolder(f.cached, true) && MakeGameFolder(f.plain, false);
        // Saves and logs of the runs stay in the scratch folder.
        setenv("XDG_DATA_HOME", (f.root + "/data").c_str(), 1);
        return f;
    }();
    return folders;
}

// One start in a process of its own, as the game starts once a process (the engine's singletons keep
// what they read from the first pack): the seconds from the entry to "Run", or a negative number.
double StartOnce(const std::string& folder)
{
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --start-once '" + folder + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child)
        return -1.0;
    double seconds = -1.0;
    char line[256];
    while (std::fgets(line, sizeof line, child))
        std::sscanf(line, "start %lf", &seconds);
    return pclose(child) == 0 ? seconds : -1.0;
}

void StartUp(benchmark::State& state, bool caches)
{
    const Folders& folders = GameFolders();
    if (!folders.ok) {
        state.SkipWithError("the game folders could not be made");
        return;
    }
    for (auto _ : state) {
        const double seconds = StartOnce(caches ? folders.cached : folders.plain);
        if (seconds < 0) {
            state.SkipWithError("the game did not reach Run");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartUpWithCaches(benchmark::State& state)
{
    StartUp(state, true);
}
BENCHMARK(BM_StartUpWithCaches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpWithoutCaches(benchmark::State& state)
{
    StartUp(state, false);
}
BENCHMARK(BM_StartUpWithoutCaches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The CPU time of the benchmark's thread, the engine's: Mesa's rasteriser threads are not counted,
// the engine's GL calls and its waits' own CPU are.
void BM_HallFrame(benchmark::State& state)
{
    std::string previous;
    zq::platform::GetWorkingFolder(previous);
    zq::platform::SetWorkingFolder(ZQ_GAME_DIR);
    {
        zq::tools::CSampleHall hall("house");
        std::string error;
        if (!hall.Start(error)) {
            state.SkipWithError(error.c_str());
        } else {
            // The scene settles (its start effects run) before it is timed.
            for (int i = 0; i < 50; ++i)
                hall.Frame();
            for (auto _ : state)
                hall.Frame();
        }
    }
    zq::platform::SetWorkingFolder(previous);
}
BENCHMARK(BM_HallFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Mesa stays loaded until the process ends, as in the game.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);
    if (argc == 3 && std::string(argv[1]) == "--start-once") {
        const zq::tools::CGameShot::Result result = zq::tools::CGameShot::Run(argv[2], 0);
        if (!result.ran)
            return 1;
        std::printf("start %.9f\n", result.startSeconds);
        return 0;
    }
    const int result = zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        const double frame = r.Seconds("BM_HallFrame");
        if (frame > 0)
            std::printf("hall scene: %.3f ms CPU a frame (%.3f ms wall), %.1f%% of the 20 ms budget\n", frame * 1e3,
                        r.Seconds("BM_HallFrame", false) * 1e3, frame / kFrameBudget * 100.0);
        zq::bench::CRatioReporter::PrintRatio("hall frame CPU / 20 ms budget", frame, kFrameBudget,
                                              "well below 1 (the frame's share of its budget)");
        // Manual times are reported as wall time.
        zq::bench::CRatioReporter::PrintRatio("start-up with caches / without", r.Seconds("BM_StartUpWithCaches", false),
                                              r.Seconds("BM_StartUpWithoutCaches", false),
                                              "below 1 (the caches save loading time)");
    });
    std::error_code ec;
    if (g_FoldersMade && !GameFolders().root.empty())
        fs::remove_all(GameFolders().root, ec);
    return result;
}
