#include "sound/AudioTestSupport.h"

#include "core/ScopedEnv.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "support/CurrentFolder.h"
#include "support/FolderListing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zqtest {
namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using AudioStatisticsTest = AudioFixture;

TEST_F(AudioStatisticsTest, AtDebugLevelThreeEveryFiveSecondsAFileCountsTheLiveInstancesPerSound)
{
    TempDir data;
    TempDir work;
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    CurrentFolder folder(work.Path());
    Declare({{"sfx/beep.wav", MakeConstantWav(0.5f, 100)}, {"sfx/door.wav", MakeConstantWav(0.5f, 100)},
             {"sfx/bell.wav", MakeConstantWav(0.5f, 100)}},
            Sound("beep", "sfx/beep.wav") + Sound("door", "sfx/door.wav") + Sound("bell", "sfx/bell.wav"));
    {
        zq::core::CApplication app;
        Manager().Update(); // below level 3: nothing noted
        app.SetDebugLevel(zq::core::CApplication::DebugHeavy);
        Manager().Play("door", -2, -2, -2, -2, -2);
        Manager().Play("door", -2, -2, -2, -2, -2);
        const unsigned paused = Manager().Play("beep", -2, -2, -2, -2, -2);
        Manager().Pause(paused, true);
        Frame(100); // notes the time
        Frame(5000);
        EXPECT_FALSE(std::filesystem::exists(work.File("sound_stat_A"))); // 5000 is not more than 5000
        Frame(1);
        EXPECT_EQ(Slurp(work.File("sound_stat_A")), "                beep 1\n                door 2\n");
        Manager().StopAll(0.0f);
        Frame(5001);
        EXPECT_EQ(Slurp(work.File("sound_stat_B")), "");
        // The letter counts on as a byte, wrapping after 255, past the bytes no file name holds: 253
        // files, the next one A again; none named without its letter, none in a folder.
        for (int i = 0; i < 251; ++i)
            Frame(5001);
        const std::set<std::string> names = FileNames(work.Path());
        EXPECT_EQ(names.size(), 253u);
        for (int byte = 1; byte < 256; ++byte) {
            if (byte != '/' && byte != '\\') {
                EXPECT_EQ(names.count("sound_stat_" + std::string(1, static_cast<char>(byte))), 1u) << byte;
            }
        }
    }
    zq::diag::CLog::Instance().Close();
}

} // namespace
} // namespace zqtest
