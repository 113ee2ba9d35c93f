// zqplaythrough: plays the sample game once through its real start-up, headless, with the engine
// recording the input, and writes the recording and the saves the game made:
//   zqplaythrough <game folder> <output folder>
// writes <output folder>/replay (the replay file) and <output folder>/saves/ (every file of the
// saves folder but the language file, the run's identities numbered; what else was in it goes), all
// of them or none: the earlier files stay until the new ones are in place. The replay test of tests/tavo plays the file back and
// expects those saves. Exit status 1, nothing written, when the play-through did not reach its end
// or the game logged an error or a picture decoder's warning (a picture that decoded only in part, a
// file it refused).

#include "tools/common/FileOutput.h"
#include "tools/common/GameLog.h"
#include "tools/common/PackFile.h"
#include "tools/common/ToolInputs.h"
#include "tools/zqplaythrough/HeadlessGame.h"
#include "tools/zqplaythrough/InputSession.h"
#include "tools/zqplaythrough/SamplePlaythrough.h"
#include "tools/zqplaythrough/SavesFolder.h"

#include "game/App.h"

#include "engine/core/Record.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/FreedMemory.h"
#include "engine/platform/sys/StopSignals.h"
#include "tools/common/ToolMain.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    if (argc != 3) {
        std::fprintf(stderr, "usage: zqplaythrough <game folder> <output folder>\n");
        return 2;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Read as the platform layer reads every path, so that what is checked is what is written.
    const fs::path game = fs::absolute(zq::platform::NativePath(argv[1]));
    const fs::path out = fs::absolute(zq::platform::NativePath(argv[2]));
    // The game would read the loose files in place of a pack it refuses.
    const std::string refused = zq::tools::RefusedGamePack(game.string());
    if (!refused.empty()) {
        std::fprintf(stderr, "zqplaythrough: %s; nothing written\n", refused.c_str());
        return 1;
    }
    // The game reads its whole folder: the replay and the saves folder lie elsewhere, and may be
    // written (saves.xml, the players' list, is among the saves of every run).
    zq::tools::CToolInputs inputs;
    inputs.AddFolder(game.string());
    if (!inputs.MayWrite("zqplaythrough", {(out / "replay").string(), (out / "saves" / "saves.xml").string()}))
        return 1;
    // Ctrl-C and SIGTERM are noted from here on, not only while the files are written: the game stops
    // at its next frame and nothing is written. Set before SDL starts, which then leaves them alone
    // (it would turn them into a quit, which would read as the game's failure).
    const zq::platform::CStopSignals stop;
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);

    // The user's data folder of this run only: a fresh start with no saves.
    std::string scratch = (fs::temp_directory_path() / "zqplaythrough-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::perror("zqplaythrough: temporary folder");
        return 1;
    }

    zq::replay::CRecord& record = zq::replay::CRecord::Instance();
    record.Clear();
    zq::tools::CInputSession session;
    zq::tools::sample::AddPlaythrough(session);
    zq::tools::CHeadlessGame headless(game.string(), scratch);
    bool recording = false;
    // Some 10 minutes of game time at most.
    const bool closed = headless.Run(30000, [&](tavo::CApp& app, int) {
        if (zq::platform::CStopSignals::Noted() != 0) {
            app.Stop();
            return;
        }
        if (!recording && zq::tools::CHeadlessGame::IsGameRunning(app)) {
            // What the start-up met ends the run there: nothing of it will be kept.
            if (!zq::tools::LoggedProblems(scratch).empty()) {
                app.Stop();
                return;
            }
            recording = true;
            record.Start();
        }
        if (recording)
            session.Frame(app);
        if (!session.GetFailure().empty())
            app.Stop();
    });
    record.Stop();

    int status = 0;
    std::string failure;
    if (!session.GetFailure().empty())
        failure = "stuck at \"" + session.GetFailure() + "\"";
    else if (!session.IsFinished() || !closed)
        failure = "the game did not end (last step \"" + session.GetCurrentStep() + "\", " +
                  std::to_string(headless.GetFrames()) + " frames)";
    // A recording of a game that met damaged files is not the game's.
    failure = zq::tools::WhyTheRunIsNotKept(scratch, failure);
    std::string stopped;
    if (zq::tools::Stopped(stopped)) {
        std::fprintf(stderr, "zqplaythrough: %s\n", stopped.c_str());
        status = 1;
    } else if (!failure.empty()) {
        std::fprintf(stderr, "zqplaythrough: %s\n", failure.c_str());
        status = 1;
    }
    if (status == 0) {
        // The engine writes the replay into the scratch folder; the tools' writer puts it in place.
        const std::string made = scratch + "/replay";
        std::string replay;
        std::string error;
        bool written = record.SaveEvents(zq::misc::Utf8ToWide(made)) && zq::platform::ReadWholeFile(made, replay, &error);
        if (!written) {
            error = "cannot make the replay in " + scratch + (error.empty() ? "" : ": " + error);
        } else {
            // The saves are without the run's identities, so that recording the same play-through
            // again changes nothing.
            written = zq::tools::WriteRecording(out.string(), zq::tools::ReadSavesWithoutIdentities(headless.GetSavesFolder()),
                                                std::move(replay), error);
        }
        if (!written) {
            std::fprintf(stderr, "zqplaythrough: %s\n", error.c_str());
            status = 1;
        }
        if (status == 0)
            zq::tools::PrintOutput("zqplaythrough: %zu events over %d ms written to %s\n",
                                   record.GetEvents().size(),
                                   record.GetEvents().empty() ? 0 : record.GetEvents().back().time,
                                   (out / "replay").c_str());
    }
    // The scratch folder stays when the play-through failed, for its log; not when it was stopped.
    if (status == 0 || zq::platform::CStopSignals::Noted() != 0) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    } else {
        std::fprintf(stderr, "zqplaythrough: the game's log is %s\n", headless.GetLogPath().c_str());
    }
    return zq::tools::EndStatus(status);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqplaythrough", argc, argv, ToolMain);
}
