// The sample game's sounds as the game loads them: the declarations of its pack, every sound decoded by
// the audio library and heard in the mix, each under the sound group whose volume the options set.

#include "sound/AudioTestSupport.h"
#include "support/LogCapture.h"

#include "engine/core/GamePack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using zqtest::AudioFixture;

float Loudness(const std::vector<float>& mix)
{
    float top = 0.0f;
    for (float s : mix)
        top = std::max(top, std::fabs(s));
    return top;
}

class SampleSoundsTest : public AudioFixture {
protected:
    void TearDown() override
    {
        AudioFixture::TearDown();
        zq::core::CGamePack::Reopen(".");
    }
};

TEST_F(SampleSoundsTest, EveryDeclaredSoundPlaysInItsGroup)
{
    zqtest::LogCapture log;
    zq::core::CGamePack::Reopen(ZQ_GAME_DIR);
    zq::core::CSoundsLoader loader;
    ASSERT_TRUE(loader.Load());
    Manager().LoadSoundDeclarations(loader);
    loader.Release();
    // The click keeps a least interval between starts, counted from the sound clock's start.
    Frame(1000);

    const struct {
        const char* id;
        const char* group;
        int repeat;
        double minLength;  // ms
    } cases[] = {
        {"music_theme", "music", -1, 10000.0}, {"click", "sound", 1, 20.0},      {"box_move", "sound", 1, 100.0},
        {"scene_open", "sound", 1, 100.0},     {"dig", "sound", 1, 100.0},       {"chest_open", "sound", 1, 100.0},
        {"minigame_win", "sound", 1, 100.0},   {"voice_welcome", "voice", 1, 500.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(Manager().IsSound(c.id));
        const unsigned handle = Manager().Play(c.id, -2, -2, -2, -2, -2);
        ASSERT_NE(handle, 0u);
        ASSERT_NE(ChannelOf(handle), 0u) << "not decoded";
        EXPECT_EQ(Manager().GetRepeatCount(handle), c.repeat);
        EXPECT_GT(Manager().GetLength(handle), c.minLength);
        // 10 ms of the mix: every sound starts within it.
        EXPECT_GT(Loudness(Mix(441)), 0.001f);
        // Its group's volume silences it, and only its group's.
        for (const char* group : {"music", "sound", "voice"}) {
            Manager().SetGroupVolume(group, 0.0f);
            const float heard = Loudness(Mix(441));
            Manager().SetGroupVolume(group, 100.0f);
            if (std::string(group) == c.group)
                EXPECT_EQ(heard, 0.0f) << group;
            else
                EXPECT_GT(heard, 0.0f) << group;
        }
        Manager().Stop(handle, 0.0f);
        Frame(10);
    }
    EXPECT_EQ(log.Text().find("][3]:"), std::string::npos) << log.Text();
}

} // namespace
