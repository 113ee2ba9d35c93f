// Ctrl-C (SIGINT), SIGTERM or the terminal's quit key (SIGQUIT) at any moment of a tool's run: its
// files are as they were or whole, never some of each for a tool that writes several, and it leaves
// no temporary file; stopped while it writes, it ends with status 128 + the signal. The moments are
// spread over the run by the clock, and, since a tool may write for less than a millisecond, some are
// taken exactly: the tool is traced and signalled as it moves a file into place.

#include "tools/ToolRun.h"

#include "support/FolderListing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace toolsignals {

// The program with its arguments, started in the folder with its output going nowhere; traced, it
// stops as it starts, for its tracer. A folder for temporary files given is its TMPDIR.
pid_t Start(const std::string& folder, const std::vector<std::string>& command, bool traced = false,
            const std::string& temporary = std::string())
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (::chdir(folder.c_str()) != 0 || null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
            ::_exit(127);
        // A tool that hangs (on a signal, say) ends by the alarm, which the checks take for a fault,
        // rather than holding the suite.
        ::alarm(120);
        if (!temporary.empty())
            ::setenv("TMPDIR", temporary.c_str(), 1);
        if (traced) {
            // The leak checker cannot stop the threads of a process another one traces.
            const char* options = std::getenv("ASAN_OPTIONS");
            ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
                ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits until a game's log ("*.zqlog") is somewhere under the folder: true, or false when the
// process ended first or a minute went by.
bool AwaitGameLog(const std::string& folder, pid_t pid)
{
    namespace fs = std::filesystem;
    for (int i = 0; i < 6000; ++i) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".zqlog")
                return true;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whether a system call puts a file in place of another or keeps the old one aside under a second name.
bool Moves(unsigned long long call)
{
    switch (call) {
#ifdef SYS_rename
    case SYS_rename:
#endif
#ifdef SYS_link
    case SYS_link:
#endif
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
        return true;
    default:
        return false;
    }
}

// Runs a traced program (Start(..., true)) and sends it the signal as it enters its n-th call that
// moves a file, letting it go on untraced from there; the number of such calls when it ran to its
// end first (the signal then never sent), or -1 when it could not be traced.
int SignalAtMove(pid_t pid, int n, int signal)
{
    int status = Wait(pid);
    if (!WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        ::kill(pid, SIGKILL);
        Wait(pid);
        return -1;
    }
    int moves = 0;
    int pass = 0;
    while (::ptrace(PTRACE_SYSCALL, pid, nullptr, pass) == 0) {
        status = Wait(pid);
        if (!WIFSTOPPED(status))
            break;
        pass = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal of the program's own, handed on.
            pass = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY || !Moves(info.entry.nr) || ++moves < n)
            continue;
        // Noted as the call returns, before the program looks at anything else.
        ::kill(pid, signal);
        ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        break;
    }
    return moves;
}

// A copy of the folder, as the tool will find it.
void CopyFolder(const std::string& from, const std::string& to)
{
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

} // namespace toolsignals

TEST(ToolSignals, ASignalAtAnyMomentLeavesAToolsFilesAsTheyWereOrWhole)
{
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    const std::string font = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    // What zqpack packs, a few MiB, read where it lies.
    zqtest::TempDir data;
    std::string bytes(4 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    tooltest::Put(data.File("big.bin"), bytes);
    const struct {
        const char* what;
        // An earlier run's files, which this run replaces with others.
        std::function<void(const std::string& folder)> make;
        std::vector<std::string> command;
    } cases[] = {
        {"zqgalleryart over its earlier pictures",
         [](const std::string& d) {
             tooltest::Put(d + "/game/properties/resources.xml", tooltest::kOwnDeclarations);
             const tooltest::ToolRun run = tooltest::RunTool(d, tooltest::Quoted(ZQ_GALLERY_ART_TOOL) + " game");
             ASSERT_EQ(run.status, 0) << run.err;
             for (const fs::directory_entry& picture : fs::directory_iterator(d + "/game/gallery"))
                 ASSERT_TRUE(zqtest::WriteFile(picture.path().string(), "earlier " + picture.path().string()));
         },
         {ZQ_GALLERY_ART_TOOL, "game"}},
        {"zqgalleryart into a folder without its pictures",
         [](const std::string& d) { tooltest::Put(d + "/game/properties/resources.xml", tooltest::kOwnDeclarations); },
         {ZQ_GALLERY_ART_TOOL, "game"}},
        {"zqfontgen over a font of another size",
         [&](const std::string& d) {
             const tooltest::ToolRun run = tooltest::RunTool(
                 d, tooltest::Quoted(ZQ_FONT_TOOL) + " --font '" + font + "' --size 20 --name f --out out");
             ASSERT_EQ(run.status, 0) << run.err;
         },
         {ZQ_FONT_TOOL, "--font", font, "--size", "12", "--name", "f", "--out", "out"}},
        {"zqpack over an earlier pack",
         [](const std::string& d) { tooltest::Put(d + "/out.pack", "an earlier pack"); },
         {ZQ_PACK_TOOL, "build", data.Path(), "out.pack"}},
    };
    // Where the system refuses tracing (no capability in a container, Yama's ptrace_scope 3, a test
    // run that is itself traced) the exact signals cannot be sent: the test says so and skips.
    {
        zqtest::TempDir probe;
        if (toolsignals::SignalAtMove(toolsignals::Start(probe.Path(), {"/bin/true"}, true), 1, 0) < 0)
            GTEST_SKIP() << "the system refuses to trace the tools here";
    }
    constexpr int kRuns = 32;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir model;
        fs::create_directories(model.File("m"));
        c.make(model.File("m"));
        const std::map<std::string, std::string> before = zqtest::FolderListing(model.File("m"), false);
        // The files of a run left alone, and how long such a run takes (the shortest of three: the
        // first may wait for the disk's caches).
        std::map<std::string, std::string> whole;
        Clock::duration length = Clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const std::string folder = model.File("whole" + std::to_string(i));
            toolsignals::CopyFolder(model.File("m"), folder);
            const Clock::time_point start = Clock::now();
            ASSERT_EQ(toolsignals::Wait(toolsignals::Start(folder, c.command)), 0);
            length = std::min(length, Clock::now() - start);
            whole = zqtest::FolderListing(folder, false);
        }
        ASSERT_NE(before, whole);

        // The signal at points spread over the run and a little past its end.
        for (int i = 0; i < kRuns; ++i) {
            const int signal = i % 3 == 0 ? SIGINT : i % 3 == 1 ? SIGTERM : SIGQUIT;
            SCOPED_TRACE("signal " + std::to_string(signal) + " in run " + std::to_string(i));
            zqtest::TempDir folder;
            toolsignals::CopyFolder(model.File("m"), folder.File("m"));
            const pid_t pid = toolsignals::Start(folder.File("m"), c.command);
            // A quarter of the runs over the whole run, the others over its last part, where the
            // files are written (a short part of the run for a tool that works long before).
            const int late = kRuns / 4;
            std::this_thread::sleep_for(i < late ? length * i / late
                                                 : length * 6 / 10 + length * (i - late) / (kRuns - late) / 2);
            ::kill(pid, signal);
            const int status = toolsignals::Wait(pid);
            const std::map<std::string, std::string> after = zqtest::FolderListing(folder.File("m"), false);
            EXPECT_TRUE(after == before || after == whole);
            // Ended by the signal before or after its writing, stopped by it while writing, or done
            // before it came.
            const bool ended = WIFSIGNALED(status) && WTERMSIG(status) == signal;
            const bool stopped = WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal;
            const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            EXPECT_TRUE(ended || stopped || done) << status;
            EXPECT_TRUE(!done || after == whole);
        }

        // The signal as the first, a middle and the last file moves into place: the tool, told of it
        // while it writes, ends with 128 + the signal.
        zqtest::TempDir counted;
        toolsignals::CopyFolder(model.File("m"), counted.File("m"));
        const int moves = toolsignals::SignalAtMove(toolsignals::Start(counted.File("m"), c.command, true),
                                                    std::numeric_limits<int>::max(), 0);
        ASSERT_GT(moves, 0) << "the tool could not be traced, or moved nothing into place";
        EXPECT_EQ(zqtest::FolderListing(counted.File("m"), false), whole);
        const std::pair<int, int> points[] = {{1, SIGINT}, {(moves + 1) / 2, SIGTERM}, {moves, SIGQUIT}};
        for (const auto& [n, signal] : points) {
            SCOPED_TRACE("signal " + std::to_string(signal) + " at move " + std::to_string(n) + " of " +
                         std::to_string(moves));
            zqtest::TempDir folder;
            toolsignals::CopyFolder(model.File("m"), folder.File("m"));
            const pid_t pid = toolsignals::Start(folder.File("m"), c.command, true);
            ASSERT_EQ(toolsignals::SignalAtMove(pid, n, signal), n);
            const int status = toolsignals::Wait(pid);
            const std::map<std::string, std::string> after = zqtest::FolderListing(folder.File("m"), false);
            EXPECT_TRUE(after == before || after == whole);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
        }
    }
}

// The tools that run the game note Ctrl-C and SIGTERM for the whole run, not only while they write:
// a signal while the game plays stops it and ends the tool with 128 + the signal (not as a failure of
// the game), its earlier files as they were, a file of the user's among its saves too.
TEST(ToolSignals, ASignalWhileTheGamePlaysStopsAToolThatRunsItAndKeepsItsEarlierFiles)
{
    const struct {
        const char* what;
        std::function<void(const std::string& folder)> make;
        std::vector<std::string> command;
        int signal;
    } cases[] = {
        {"zqshot over an earlier picture", [](const std::string& d) { tooltest::Put(d + "/out/shot.png", "earlier"); },
         {ZQ_SHOT_TOOL, "menu", "game", "out/shot.png"}, SIGINT},
        {"zqplaythrough over an earlier recording",
         [](const std::string& d) {
             tooltest::Put(d + "/out/replay", "earlier replay");
             for (const char* name : {"records.xml", "saves.xml", "mine.txt"})
                 tooltest::Put(d + "/out/saves/" + name, std::string("earlier ") + name);
         },
         {ZQ_PLAYTHROUGH_TOOL, "game", "out"}, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir folder;
        tooltest::PutSampleGame(folder.File("game"));
        c.make(folder.Path());
        const std::map<std::string, std::string> before = zqtest::FolderListing(folder.Path(), false);
        // The tool's scratch folder goes into a folder of the test's: once the game's log is there,
        // the game runs (a signal before the tool notes signals would end it as usual, however long
        // the start takes under the sanitizers).
        const zqtest::TempDir temporary;
        const pid_t pid = toolsignals::Start(folder.Path(), c.command, false, temporary.Path());
        ASSERT_TRUE(toolsignals::AwaitGameLog(temporary.Path(), pid)) << "the game did not start";
        ::kill(pid, c.signal);
        const int status = toolsignals::Wait(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status;
        EXPECT_EQ(zqtest::FolderListing(folder.Path(), false), before);
    }
}
