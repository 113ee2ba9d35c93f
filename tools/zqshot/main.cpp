// zqshot: pictures of the game drawn by its own renderer, headless (SDL's offscreen video driver
// unless another is set), read back from the frame buffer and written as PNG files.
//
//   zqshot menu <game folder> <out.png>   the game started as tavo starts it, 50 frames after "Run"
//                                         (what its scripts show first: the main menu)
//   zqshot hall <game folder> <out.png>   the level "house" played from its start (the hall scene)
//
// The game's saves, log and single-instance lock go to a scratch folder, so every picture shows a
// first start, whatever else runs. A run whose game logged an error or a picture decoder's warning (a
// picture that decoded only in part, a file it refused) writes no picture: the tool says what the
// game met.

#include "tools/common/FileOutput.h"
#include "tools/common/GameLog.h"
#include "tools/common/PackFile.h"
#include "tools/common/ToolInputs.h"
#include "tools/zqshot/GameShot.h"
#include "tools/zqshot/SampleHall.h"

#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/FreedMemory.h"
#include "engine/platform/sys/StopSignals.h"
#include "engine/sound/AudioManager.h"
#include "tools/common/ToolMain.h"

#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

int Usage()
{
    std::fprintf(stderr, "usage: zqshot menu|hall <game folder> <out.png>\n");
    return 2;
}

} // namespace

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    if (argc != 4 || (std::strcmp(argv[1], "menu") != 0 && std::strcmp(argv[1], "hall") != 0))
        return Usage();
    // The game would read the loose files in place of a pack it refuses.
    const std::string refused = zq::tools::RefusedGamePack(argv[2]);
    if (!refused.empty()) {
        std::fprintf(stderr, "zqshot: %s; nothing written\n", refused.c_str());
        return 1;
    }
    // The game reads its whole folder: the picture goes elsewhere.
    zq::tools::CToolInputs inputs;
    inputs.AddFolder(argv[2]);
    if (!inputs.MayWrite("zqshot", {argv[3]}))
        return 1;
    // Ctrl-C and SIGTERM are noted from here on, not only while the picture is written: the game stops
    // at its next frame and nothing is written. Set before SDL starts, which then leaves them alone
    // (it would turn them into a quit, which would read as the game's failure).
    const zq::platform::CStopSignals stop;
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // In the system's folder for temporary files (TMPDIR), as zqplaythrough's.
    std::string scratchPath;
    {
        std::error_code ec;
        scratchPath = (std::filesystem::temp_directory_path(ec) / "zqshot-XXXXXX").string();
    }
    char* const scratch = scratchPath.data();
    if (!mkdtemp(scratch)) {
        std::fprintf(stderr, "zqshot: no scratch folder\n");
        return 1;
    }
    setenv("XDG_DATA_HOME", scratch, 1);
    // The single-instance lock too: a game running meanwhile does not stop the picture.
    setenv("XDG_RUNTIME_DIR", scratch, 1);
    // Read as the check above read them.
    const std::string folder = std::filesystem::absolute(zq::platform::NativePath(argv[2])).string();
    const std::string out = std::filesystem::absolute(zq::platform::NativePath(argv[3])).string();
    // Mesa stays loaded until the process ends, as in the game.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);

    std::vector<uint32_t> pixels;
    std::string error;
    if (std::strcmp(argv[1], "menu") == 0) {
        zq::tools::CGameShot::Result result = zq::tools::CGameShot::Run(folder, 50);
        if (!result.ran)
            error = "the game did not reach Run";
        else if (result.pixels.empty())
            error = "the frame could not be read back";
        pixels.swap(result.pixels);
    } else {
        std::string previous;
        zq::platform::GetWorkingFolder(previous);
        zq::platform::SetWorkingFolder(folder);
        {
            zq::tools::CSampleHall hall("house");
            if (hall.Start(error)) {
                for (int i = 0; i < 50 && zq::platform::CStopSignals::Noted() == 0; ++i)
                    hall.Frame();
                if (!hall.Capture(pixels))
                    error = "the frame could not be read back";
            }
        }
        zq::platform::SetWorkingFolder(previous);
        // As the game does at its end: the audio device's thread stops before the process ends.
        zq::core::CAudioManager::DestroyInstance();
    }
    // A picture of a game that met damaged files shows what it made of them; what the game met also
    // tells why it did not start.
    error = zq::tools::WhyTheRunIsNotKept(scratch, error);
    // A run stopped by a signal is no fault of the game's.
    zq::tools::Stopped(error);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (error.empty())
        zq::tools::WritePng(out, kWidth, kHeight, pixels, error);
    if (!error.empty()) {
        std::fprintf(stderr, "zqshot: %s\n", error.c_str());
        return zq::tools::EndStatus(1);
    }
    zq::tools::PrintOutput("%s\n", out.c_str());
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqshot", argc, argv, ToolMain);
}
