// The sample game's recorded play-through (tests/data/playthrough, made by
// scripts/record-playthrough.sh) played back headless through tavo's real start-up with Ctrl+Alt+P,
// in a fresh user data folder: the game must end by itself with the saves, options, records and
// level save the recording made, and an error-free log.

#include "tools/zqplaythrough/HeadlessGame.h"
#include "tools/zqplaythrough/SamplePlaythrough.h"
#include "tools/zqplaythrough/SavesFolder.h"

#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include "engine/core/Playback.h"
#include "engine/core/Record.h"
#include "game/App.h"
#include "game/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kRecording = zqtest::TestDataPath("playthrough");

// The built game folder seen through links, with the recording as its "replay".
class ReplayGameFolder {
public:
    explicit ReplayGameFolder(const std::string& replay)
    {
        for (const auto& entry : fs::directory_iterator(ZQ_GAME_DIR)) {
            if (entry.path().filename() != "replay")
                fs::create_symlink(entry.path(), m_Dir.File(entry.path().filename().string()));
        }
        fs::copy_file(replay, m_Dir.File("replay"));
    }
    const std::string& Path() const { return m_Dir.Path(); }

private:
    zqtest::TempDir m_Dir;
};

} // namespace

TEST(TavoPlaythrough, TheRecordedPlayThroughReplaysToTheSameSaves)
{
    ASSERT_TRUE(fs::exists(kRecording + "/replay")) << "record it with scripts/record-playthrough.sh";
    ReplayGameFolder game(kRecording + "/replay");
    zqtest::TempDir data;
    zq::replay::CRecord::Instance().Clear();
    zq::replay::CPlayback& playback = zq::replay::CPlayback::Instance();

    zq::tools::CHeadlessGame headless(game.Path(), data.Path());
    bool pressed = false;
    int delivered = -1;
    bool stopped = false;
    // The game quits with the recording's last click; a game that does not is stopped a while after
    // the last event.
    const bool closed = headless.Run(60000, [&](tavo::CApp& app, int frame) {
        if (!pressed && zq::tools::CHeadlessGame::IsGameRunning(app)) {
            pressed = true;
            headless.PressPlaybackKey(app);
        } else if (pressed && delivered < 0 && !playback.IsPlaying()) {
            delivered = frame;
        } else if (delivered >= 0 && frame - delivered > 200) {
            stopped = true;
            app.Stop();
        }
    });
    EXPECT_TRUE(pressed);
    EXPECT_GT(playback.GetEventCount(), 0u);
    EXPECT_EQ(playback.GetNextIndex(), playback.GetEventCount()) << "not every recorded event was delivered";
    EXPECT_FALSE(playback.IsPlaying());
    EXPECT_TRUE(closed && !stopped) << "the game did not quit at the end of the recording";

    const auto expected = zq::tools::ReadSavesWithoutIdentities(kRecording + "/saves");
    const auto played = zq::tools::ReadSavesWithoutIdentities(headless.GetSavesFolder());
    const auto names = [](const std::map<std::string, std::string>& files) {
        std::set<std::string> out;
        for (const auto& file : files)
            out.insert(file.first);
        return out;
    };
    ASSERT_EQ(names(played), names(expected));
    ASSERT_TRUE(played.count("saves.xml") && played.count("options.xml") && played.count("records.xml"));
    for (const auto& [name, text] : expected) {
        const auto it = played.find(name);
        ASSERT_NE(it, played.end()) << name;
        EXPECT_EQ(it->second, text) << name;
    }
    // What the play-through did, read from the files themselves.
    const std::string player = zq::tools::sample::kPlayerName;
    EXPECT_NE(played.at("saves.xml").find("current_profile_name=\"" + player + "\""), std::string::npos);
    // The level's own save, named after the player, and the player's level: house, finished.
    ASSERT_TRUE(played.count("guid1.sav")) << "no level save of the player";
    EXPECT_NE(played.at("guid1.sav").find("<Save level_state=\"" + std::to_string(tavo::CProfile::LevelStateTypeFinished) + "\""),
              std::string::npos);
    EXPECT_NE(played.at("guid1.sav").find("<level id=\"house\""), std::string::npos);
    EXPECT_NE(played.at("saves.xml").find("step=\"house\""), std::string::npos);
    EXPECT_NE(played.at("saves.xml").find("level_state=\"" + std::to_string(tavo::CProfile::LevelStateTypeFinished) + "\""),
              std::string::npos);
    EXPECT_NE(played.at("records.xml").find("<record name=\"" + player + "\""), std::string::npos);
    EXPECT_NE(played.at("options.xml").find("<option id=\"dificulty_level\" value=\"1\" />"), std::string::npos);

    const std::string log = zqtest::ReadFile(headless.GetLogPath());
    EXPECT_NE(log.find("loading complete"), std::string::npos);
    EXPECT_EQ(log.find("][3]:"), std::string::npos) << log;
}
