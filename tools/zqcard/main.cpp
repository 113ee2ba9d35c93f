// zqcard: the engine's test card. Opens a log in a folder (argument, or "zqcard_data" under the
// current folder), exercises the log and the message boxes, then prints the log file.

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FreedMemory.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

using namespace zq;

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1])
                                                  : std::filesystem::current_path() / "zqcard_data";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "zqcard: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }

    const std::string logPath = (folder / "log.zqlog").string();
    diag::CLog& log = diag::CLog::Instance();
    log.Open(misc::Utf8ToWide(logPath));
    if (!log.IsOpen()) {
        std::fprintf(stderr, "zqcard: cannot create %s\n", logPath.c_str());
        return 1;
    }

    log.Print("app", diag::LogInfo, "zqcard started, log in %s", folder.c_str());
    log.Print("core", diag::LogTrace, "%d + %d = %d", 2, 3, 2 + 3);
    log.Print("core", diag::LogWarning, "nothing to load yet");
    log.PrintW("app", diag::LogInfo, L"wide text: %ls", L"Привет, мир");
    log.PrintText("lua", diag::LogInfo, "script text kept literally: 100% done");
    diag::message::ShowA("zqcard", "message boxes are suppressed: this one is only logged");
    log.Print("app", diag::LogError, "an error line, on disk at once");
    log.Flush();
    // A log the disk did not take whole (a full disk, a file size limit) is no card: say why.
    if (log.GetLostLines() != 0) {
        std::fprintf(stderr, "zqcard: cannot write %s: %s\n", logPath.c_str(),
                     std::strerror(log.GetLostError()));
        return 1;
    }

    std::ifstream in(logPath, std::ios::binary);
    const std::string card((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A write that fails is told, with its reason, when standard output is closed (RunMain).
    zq::tools::WriteOutput(card.data(), card.size());
    return 0;
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqcard", argc, argv, ToolMain);
}
