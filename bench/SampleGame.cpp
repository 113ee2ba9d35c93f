// The sample game, headless through the OpenGL device (SDL's offscreen driver, Mesa with its threads):
//  - a frame of the hall scene (the level "house" as it starts, played by the engine's application:
//    the tick with the level scripts' threads and effects, then the draw and present), its CPU time on
//    the engine's thread set against the 20 ms a frame has at 50 frames a second;
//  - the game's start-up as tavo starts it (program entry, application, declarations, loading window,
//    load) up to the first frame after "Run" (where the scripts open the main menu), from a pack with
//    the binary caches the build ships against one without them, in the same run. The logos are
//    left out of both packs: the slideshow's time is the same with or without caches. Each start
//    runs in a process of its own; its CPU time (all threads) is the timed figure, its wall time a
//    counter.
//
// Runs headless: SDL_VIDEODRIVER defaults to "offscreen".

#include "bench/RatioReporter.h"
#include "tools/zqpack/PackBuilder.h"
#include "tools/zqshot/GameShot.h"
#include "tools/zqshot/SampleHall.h"

#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/FreedMemory.h"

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
        std::string root = zq::platform::TempFolder() + "/zqbench-XXXXXX";
        if (!mkdtemp(root.data()))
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

struct StartTimes {
    double cpu = -1.0;   // the process's CPU seconds (all threads) from the entry to "Run"
    double wall = -1.0;  // wall seconds over the same span
};

// One start in a process of its own, as the game starts once a process (the engine's singletons keep
// what they read from the first pack); negative times when it did not reach "Run".
StartTimes StartOnce(const std::string& folder)
{
    StartTimes times;
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --start-once '" + folder + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child)
        return times;
    char line[256];
    while (std::fgets(line, sizeof line, child))
        std::sscanf(line, "start %lf %lf", &times.cpu, &times.wall);
    if (pclose(child) != 0)
        times = StartTimes();
    return times;
}

void StartUp(benchmark::State& state, bool caches)
{
    const Folders& folders = GameFolders();
    if (!folders.ok) {
        state.SkipWithError("the game folders could not be made");
        return;
    }
    // The CPU time is the timed figure: on a shared machine it moves far less than the wall time,
    // which is kept as a counter (its mean over the iterations).
    double wall = 0.0;
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        const StartTimes times = StartOnce(caches ? folders.cached : folders.plain);
        if (times.cpu < 0) {
            state.SkipWithError("the game did not reach Run");
            return;
        }
        state.SetIterationTime(times.cpu);
        wall += times.wall;
    }
    state.counters["wall_ms"] = benchmark::Counter(wall * 1e3, benchmark::Counter::kAvgIterations);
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
            zq::bench::CCountFaults faults(state);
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
    zq::platform::KeepFreedMemory();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Mesa stays loaded until the process ends, as in the game.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);
    // The runs' single-instance lock is their own: a game running meanwhile does not stop them.
    std::string runtime = zq::platform::TempFolder() + "/zqbench-run-XXXXXX";
    const bool ownRuntime = std::getenv("ZQBENCH_RUNTIME") == nullptr && mkdtemp(runtime.data()) != nullptr;
    if (ownRuntime) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("ZQBENCH_RUNTIME", runtime.c_str(), 1);
    }
    if (argc == 3 && std::string(argv[1]) == "--start-once") {
        const zq::tools::CGameShot::Result result = zq::tools::CGameShot::Run(argv[2], 0);
        if (!result.ran)
            return 1;
        std::printf("start %.9f %.9f\n", result.startCpuSeconds, result.startSeconds);
        return 0;
    }
    const int result = zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        const double frame = r.Seconds("BM_HallFrame");
        if (frame > 0)
            std::printf("hall scene: %.3f ms CPU a frame (%.3f ms wall), %.1f%% of the 20 ms budget\n", frame * 1e3,
                        r.Seconds("BM_HallFrame", false) * 1e3, frame / kFrameBudget * 100.0);
        zq::bench::CRatioReporter::PrintRatio("hall frame CPU / 20 ms budget", frame, kFrameBudget,
                                              "well below 1 (the frame's share of its budget)",
                                              {r.Counter("BM_HallFrame", "faults"), -1.0});
        // Manual times are reported as wall time: here they are the start's CPU time.
        const double with = r.Seconds("BM_StartUpWithCaches", false);
        const double without = r.Seconds("BM_StartUpWithoutCaches", false);
        if (with > 0 && without > 0)
            std::printf("start-up to Run: %.1f ms CPU with the caches, %.1f ms without (wall %.1f / %.1f ms)\n",
                        with * 1e3, without * 1e3, r.Counter("BM_StartUpWithCaches", "wall_ms"),
                        r.Counter("BM_StartUpWithoutCaches", "wall_ms"));
        zq::bench::CRatioReporter::PrintRatio("start-up CPU with caches / without", with, without,
                                              "below 1 (the caches save loading time)",
                                              r.FaultsOf("BM_StartUpWithCaches", "BM_StartUpWithoutCaches"));
        zq::bench::CRatioReporter::PrintRatio("start-up wall with caches / without",
                                              r.Counter("BM_StartUpWithCaches", "wall_ms") / 1e3,
                                              r.Counter("BM_StartUpWithoutCaches", "wall_ms") / 1e3,
                                              "below 1 (noisy on a shared machine)",
                                              r.FaultsOf("BM_StartUpWithCaches", "BM_StartUpWithoutCaches"));
    });
    std::error_code ec;
    if (g_FoldersMade && !GameFolders().root.empty())
        fs::remove_all(GameFolders().root, ec);
    if (ownRuntime)
        fs::remove_all(runtime, ec);
    return result;
}
