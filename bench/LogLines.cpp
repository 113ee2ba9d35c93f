// What a log line costs now that every line reaches the file at once: the engine's log against the
// same lines through a buffered stream that writes only when its buffer fills (the floor of writing
// text at all), and against one bare write call a line (the floor of putting each line on the disk
// at once). All into a file in the temporary folder.
#include "bench/RatioReporter.h"
#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FreedMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string LogPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("zqbench-") + name + "-" +
                                                       std::to_string(::getpid()) + ".zqlog"))
        .string();
}

// A line of the length the game's log lines have.
constexpr const char* kMessage = "texture 'pictures/hall/window.png' loaded on demand: 512 x 512";

void Ours(benchmark::State& state)
{
    const std::string path = LogPath("ours");
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    log.Open(zq::misc::Utf8ToWide(path));
    int i = 0;
    zq::bench::CCountFaults faults(state);
    for (auto _ : state)
        log.Print("graphics", zq::diag::LogInfo, "%s (%d)", kMessage, ++i);
    log.Close();
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}

void Buffered(benchmark::State& state)
{
    const std::string path = LogPath("buffered");
    std::FILE* file = std::fopen(path.c_str(), "w");
    int i = 0;
    zq::bench::CCountFaults faults(state);
    for (auto _ : state)
        std::fprintf(file, "[00:00:01:234][graphics][1]: %s (%d)\n", kMessage, ++i);
    std::fclose(file);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}

void WriteEach(benchmark::State& state)
{
    const std::string path = LogPath("write");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    char line[256];
    int i = 0;
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        const int n = std::snprintf(line, sizeof(line), "[00:00:01:234][graphics][1]: %s (%d)\n", kMessage, ++i);
        if (::write(fd, line, static_cast<size_t>(n)) != n)
            state.SkipWithError("write failed");
    }
    ::close(fd);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(Ours);
BENCHMARK(Buffered);
BENCHMARK(WriteEach);

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        // What a line on the disk at once costs over buffered text, and over the bare system call.
        zq::bench::CRatioReporter::PrintRatio("log line: ours / buffered stream", r.Seconds("Ours"),
                                              r.Seconds("Buffered"), "cost of a write a line",
                                              r.FaultsOf("Ours", "Buffered"));
        zq::bench::CRatioReporter::PrintRatio("log line: ours / one write a line", r.Seconds("Ours"),
                                              r.Seconds("WriteEach"), "<= 1.5", r.FaultsOf("Ours", "WriteEach"));
    });
}
