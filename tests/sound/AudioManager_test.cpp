#include "sound/AudioTestSupport.h"

#include "engine/core/GroupTimer.h"
#include "support/KeptInputs.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using zq::core::CAudioManager;
using namespace zq::platform::audio;

namespace zqtest {
namespace {

const std::string kBeep = MakeConstantWav(0.5f, 100);        // 100 frames at the output rate
const std::string kSecond = MakeConstantWav(0.25f, 44100);   // one second

class AudioManagerTest : public AudioFixture {
protected:
    void DeclareBeep(const std::string& more = "")
    {
        Declare({{"sfx/beep.wav", kBeep}}, Sound("beep", "sfx/beep.wav", more));
    }
};

TEST_F(AudioManagerTest, HandlesCountFromOneAndARefusedPlayTakesNone)
{
    DeclareBeep();
    ASSERT_TRUE(Manager().IsAudioAvailable());
    EXPECT_EQ(Manager().Play("beep", -2, -2, -2, -2, -2), 1u);
    EXPECT_EQ(Manager().Play("nothing", -2, -2, -2, -2, -2), 0u);
    EXPECT_EQ(Manager().Play("", -2, -2, -2, -2, -2), 0u);
    EXPECT_EQ(Manager().Play("beep", -2, -2, -2, -2, -2), 2u);
    EXPECT_TRUE(Manager().IsSound(2u));
    EXPECT_FALSE(Manager().IsSound(3u));
    EXPECT_TRUE(Manager().IsSound("beep"));
    EXPECT_FALSE(Manager().IsSound(""));
    EXPECT_EQ(Manager().GetSoundCount(), 2);
    ASSERT_NE(Live(1), nullptr);
    EXPECT_STREQ(Manager().GetSoundTypeName(Live(1)->GetType()), "beep");
    // Unknown handles and names change nothing and answer false or 0.
    EXPECT_FALSE(Manager().Stop(7u, 0.0f));
    EXPECT_FALSE(Manager().SetVolume("nothing", 10.0f, 0.0f, 0.0f));
    EXPECT_EQ(Manager().GetVolume(7u), 0.0f);
    EXPECT_EQ(Manager().GetLength("nothing"), 0.0);
}

TEST_F(AudioManagerTest, StartKeepsDeclaredValuesForMinusTwoAndClampsTheOthers)
{
    DeclareBeep("volume=\"70\" balance=\"0.5\" speed=\"2\" priority=\"3\" repeat=\"4\"");
    struct Case {
        float balance;
        float volume;
        int priority;
        int repeat;
        float speed;
        float expectBalance, expectVolume;
        int expectPriority, expectRepeat;
        float expectSpeed;
    };
    const Case cases[] = {
        {-2, -2, -2, -2, -2, 0.5f, 70.0f, 3, 4, 2.0f},
        {-3, 150, -5, -7, 12, -1.0f, 100.0f, 0, -1, 10.0f},
        {0.25f, 40, 6, 0, 0.5f, 0.25f, 40.0f, 6, 0, 0.5f},
    };
    for (const Case& c : cases) {
        const unsigned h = Manager().Play("beep", c.balance, c.volume, c.priority, c.repeat, c.speed);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(Manager().GetBalance(h), c.expectBalance) << h;
        EXPECT_EQ(Manager().GetVolume(h), c.expectVolume) << h;
        EXPECT_EQ(Manager().GetPriority(h), c.expectPriority) << h;
        EXPECT_EQ(Manager().GetRepeatCount(h), c.expectRepeat) << h;
        EXPECT_EQ(Manager().GetSpeed(h), c.expectSpeed) << h;
        EXPECT_EQ(Manager().GetMaxVolume(h), 70.0f) << h;
        // What the channel got: rate from the speed, volume, pan.
        EXPECT_EQ(Attribute(h, kAttribFreq), 44100.0f * c.expectSpeed) << h;
        EXPECT_EQ(Attribute(h, kAttribVolume), static_cast<float>(static_cast<int>(c.expectVolume)) / 100.0f) << h;
        EXPECT_EQ(Attribute(h, kAttribPan), c.expectBalance) << h;
        EXPECT_EQ(ActiveState(h), kActivePlaying) << h;
    }
    // The type keeps its declared values.
    EXPECT_EQ(Manager().GetVolume("beep"), 70.0f);
    EXPECT_EQ(Manager().GetSpeed("beep"), 2.0f);
    EXPECT_EQ(Manager().GetPriority("beep"), 3);
    EXPECT_EQ(Manager().GetRepeatCount("beep"), 4);
    // Changed on the type, they are what the next instance declared with -2 gets.
    EXPECT_TRUE(Manager().SetPriority("beep", 5));
    EXPECT_TRUE(Manager().SetRepeatCount("beep", -1));
    const unsigned h = Manager().Play("beep", -2, -2, -2, -2, -2);
    EXPECT_EQ(Manager().GetPriority(h), 5);
    EXPECT_EQ(Manager().GetRepeatCount(h), -1);
    EXPECT_FALSE(Manager().SetRepeatCount("nothing", 2));
    EXPECT_EQ(Manager().GetRepeatCount("nothing"), 0);
}

TEST_F(AudioManagerTest, EffectiveVolumeTakesGroupGlobalAndDuckingAndDropsTheFraction)
{
    Declare({{"sfx/beep.wav", kBeep}, {"sfx/alarm.wav", kBeep}},
            Sound("beep", "sfx/beep.wav", " volume=\"50\" group_template=\"voice\"") +
                Sound("alarm", "sfx/alarm.wav", " priority=\"5\""));
    EXPECT_EQ(Manager().GetGroupVolume("voice"), 100.0f); // declared, entry made at 100
    EXPECT_EQ(Manager().GetGroupVolume("never"), 100.0f);
    Manager().SetGroupVolume("loud", 150.0f);
    EXPECT_EQ(Manager().GetGroupVolume("loud"), 100.0f);

    const unsigned h = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_NE(h, 0u);
    Manager().SetGroupVolume("voice", 50.0f);
    Manager().SetGlobalVolume(50.0f);
    EXPECT_EQ(Live(h)->GetEffectiveVolume(), 12); // 12.5 truncated
    EXPECT_EQ(Attribute(h, kAttribVolume), 0.12f);
    Manager().SetGlobalVolume(-20.0f);
    EXPECT_EQ(Manager().GetGlobalVolume(), 0.0f);
    EXPECT_EQ(Attribute(h, kAttribVolume), 0.0f);
    Manager().SetGlobalVolume(100.0f);
    Manager().SetGroupVolume("voice", 100.0f);

    // Ducking: while a priority-5 sound plays, lower ones are changed by its percent.
    Manager().SetPriorityVolume(5, -50.0f);
    EXPECT_EQ(Manager().GetPriorityVolume(0), 0.0f); // no priority-5 user yet
    const unsigned low = Manager().Play("beep", -2, 80.0f, -2, -2, -2);
    const unsigned high = Manager().Play("alarm", -2, -2, -2, -2, -2);
    EXPECT_EQ(Manager().GetPriorityVolume(0), -50.0f);
    EXPECT_EQ(Manager().GetPriorityVolume(5), 0.0f);
    EXPECT_EQ(Attribute(low, kAttribVolume), 0.4f);
    EXPECT_EQ(Attribute(high, kAttribVolume), 1.0f);
    Manager().Stop(high, 0.0f);
    EXPECT_EQ(Attribute(low, kAttribVolume), 0.4f); // still a user until discarded
    Frame(10);
    EXPECT_FALSE(Manager().IsSound(high));
    EXPECT_EQ(Attribute(low, kAttribVolume), 0.8f);

    // Moving an instance between priorities moves its use.
    EXPECT_TRUE(Manager().SetPriority(low, 7));
    EXPECT_EQ(Manager().GetPriorityVolume(5), 0.0f);
    Manager().SetPriorityVolume(7, 20.0f);
    const unsigned other = Manager().Play("beep", -2, 50.0f, -2, -2, -2);
    EXPECT_EQ(Attribute(other, kAttribVolume), 0.6f);
}

TEST_F(AudioManagerTest, VolumeFadesRunOnTheSoundClock)
{
    DeclareBeep(" repeat=\"-1\"");
    const unsigned h = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_TRUE(Manager().SetVolume(h, 40.0f, 1000.0f, 0.0f));
    EXPECT_EQ(Manager().GetVolume(h), 100.0f);
    Frame(500);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 70.0f);
    EXPECT_EQ(Attribute(h, kAttribVolume), 0.7f);
    // A second change drops the first and starts from the volume reached.
    Manager().SetVolume(h, 100.0f, 1000.0f, 0.0f);
    Frame(500);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 85.0f);
    Frame(600);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 100.0f);

    // With a delay and no duration: one step once the delay has passed.
    Manager().SetVolume(h, 30.0f, 0.0f, 500.0f);
    Frame(400);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 100.0f);
    Frame(100);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 30.0f);
    Frame(100);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 30.0f);

    // Two fades at once add up, each step applied once.
    Manager().ChangeVolume(h, 40.0f, 1000.0f, 0.0f);
    Manager().ChangeVolume(h, 20.0f, 500.0f, 0.0f);
    Frame(250);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 30.0f + 10.0f + 10.0f);
    Frame(250);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 30.0f + 20.0f + 20.0f);
    Frame(500);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 90.0f);

    // Paused sound clock: fades stand still.
    Manager().SetVolume(h, 0.0f, 1000.0f, 0.0f);
    zq::core::CTimeManager::Instance().Pause(true);
    Frame(500);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 90.0f);
    zq::core::CTimeManager::Instance().Pause(false);
    Frame(500);
    EXPECT_FLOAT_EQ(Manager().GetVolume(h), 45.0f);

    // A balance fade on the type reaches instances started afterwards, on the same clock.
    Manager().SetBalance("beep", 1.0f, 1000.0f, 0.0f);
    EXPECT_EQ(Manager().GetBalance("beep"), 0.0f);
    Frame(500);
    const unsigned later = Manager().Play("beep", -2, -2, -2, -2, -2);
    Frame(100);
    EXPECT_FLOAT_EQ(Manager().GetBalance(later), 0.6f);
    Frame(1000);
    EXPECT_FLOAT_EQ(Manager().GetBalance(later), 1.0f);
    EXPECT_EQ(Attribute(later, kAttribPan), 1.0f);
}

TEST_F(AudioManagerTest, RepeatCountPlaysThatManyTimesThenTheInstanceGoes)
{
    DeclareBeep();
    struct Case {
        int repeat;
        int plays;
    };
    for (const Case c : {Case{2, 2}, Case{1, 1}, Case{0, 1}, Case{3, 3}}) {
        const unsigned h = Manager().Play("beep", -2, -2, -2, c.repeat, -2);
        ASSERT_NE(h, 0u);
        int plays = 0;
        for (int guard = 0; guard < 10 && Live(h) && !Live(h)->IsStopped(); ++guard) {
            EXPECT_EQ(ActiveState(h), kActivePlaying) << c.repeat;
            ++plays;
            const std::vector<float> out = Mix(100);
            EXPECT_EQ(out[0], 0.5f) << c.repeat; // from the start each time
            EXPECT_EQ(out[199], 0.5f) << c.repeat;
            Frame(10);
        }
        EXPECT_EQ(plays, c.plays) << c.repeat;
        ASSERT_NE(Live(h), nullptr) << c.repeat; // stopped in this update, discarded in the next
        Frame(10);
        EXPECT_FALSE(Manager().IsSound(h)) << c.repeat;
    }
    // -1 loops in the library: the channel never ends.
    const unsigned loop = Manager().Play("beep", -2, -2, -2, -1, -2);
    for (int i = 0; i < 5; ++i) {
        Mix(170);
        Frame(10);
    }
    EXPECT_EQ(ActiveState(loop), kActivePlaying);
    EXPECT_EQ(Manager().GetRepeatCount(loop), -1);
}

TEST_F(AudioManagerTest, StopFadesOutOrCutsAndTheNextUpdateDiscards)
{
    Declare({{"sfx/beep.wav", kBeep}, {"sfx/drum.wav", kBeep}},
            Sound("beep", "sfx/beep.wav", " repeat=\"-1\"") +
                Sound("drum", "sfx/drum.wav", " repeat=\"-1\" group_template=\"band\""));
    const unsigned fading = Manager().Play("beep", -2, -2, -2, -2, -2);
    const unsigned cut = Manager().Play("drum", -2, -2, -2, -2, -2);
    const unsigned now = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_TRUE(fading != 0 && cut != 0 && now != 0);
    EXPECT_TRUE(Manager().Stop(fading, 500.0f));
    Manager().StopGroup("band", 500.0f);
    EXPECT_TRUE(Manager().Stop(now, 0.0f));
    EXPECT_TRUE(Live(now)->IsStopped());
    EXPECT_EQ(ChannelOf(now), 0u);
    Frame(250);
    EXPECT_FALSE(Manager().IsSound(now));
    EXPECT_FLOAT_EQ(Manager().GetVolume(fading), 50.0f);
    EXPECT_FLOAT_EQ(Manager().GetVolume(cut), 100.0f); // a group stop keeps the volume
    ASSERT_NE(Live(fading), nullptr);
    EXPECT_FALSE(Live(fading)->IsStopped());
    Frame(250);
    ASSERT_NE(Live(fading), nullptr);
    ASSERT_NE(Live(cut), nullptr);
    EXPECT_TRUE(Live(fading)->IsStopped());
    EXPECT_TRUE(Live(cut)->IsStopped());
    Frame(10);
    EXPECT_FALSE(Manager().IsSound(fading));
    EXPECT_FALSE(Manager().IsSound(cut));

    // By name: every instance of the type; the name must exist.
    const unsigned a = Manager().Play("beep", -2, -2, -2, -2, -2);
    const unsigned b = Manager().Play("beep", -2, -2, -2, -2, -2);
    const unsigned drum = Manager().Play("drum", -2, -2, -2, -2, -2);
    ASSERT_TRUE(a != 0 && b != 0 && drum != 0);
    EXPECT_TRUE(Manager().Stop("beep", 0.0f));
    EXPECT_FALSE(Manager().Stop("nothing", 0.0f));
    EXPECT_TRUE(Live(a)->IsStopped());
    EXPECT_TRUE(Live(b)->IsStopped());
    EXPECT_FALSE(Live(drum)->IsStopped());
    Manager().StopAll(0.0f);
    Frame(10);
    EXPECT_EQ(Manager().GetSoundCount(), 0);
}

TEST_F(AudioManagerTest, PausesNestAndASoundStartedUnderAPausedClockStartsPaused)
{
    Declare({{"sfx/beep.wav", kBeep}, {"music/theme.wav", kSecond}},
            Sound("beep", "sfx/beep.wav", " repeat=\"-1\" group_template=\"sfx\"") +
                Sound("theme", "music/theme.wav", " repeat=\"-1\" group_template=\"music\""));
    const unsigned h = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_NE(h, 0u);
    Manager().PauseAll(true);
    Manager().PauseAll(true);
    EXPECT_EQ(ActiveState(h), kActivePaused);
    Manager().PauseAll(false);
    EXPECT_EQ(ActiveState(h), kActivePaused);
    EXPECT_TRUE(Live(h)->IsPaused());
    Manager().PauseAll(false);
    EXPECT_EQ(ActiveState(h), kActivePlaying);

    zq::core::CTimeManager::Instance().Pause(true);
    const unsigned started = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_NE(started, 0u);
    EXPECT_TRUE(Live(started)->IsPaused());
    EXPECT_EQ(ActiveState(started), kActivePaused);
    EXPECT_FALSE(Live(h)->IsPaused());
    zq::core::CTimeManager::Instance().Pause(false);
    Manager().PauseAll(false);
    EXPECT_EQ(ActiveState(started), kActivePlaying);

    // A group pauses its own sounds only, and resumes only paused ones.
    const unsigned music = Manager().Play("theme", -2, -2, -2, -2, -2);
    Manager().PauseGroup("music", true);
    Manager().PauseGroup("music", true);
    EXPECT_EQ(ActiveState(music), kActivePaused);
    EXPECT_EQ(ActiveState(h), kActivePlaying);
    Manager().PauseGroup("music", false);
    EXPECT_EQ(ActiveState(music), kActivePlaying);
    EXPECT_TRUE(Manager().Pause(h, true));
    EXPECT_FALSE(Manager().Pause(99u, true));
}

// The sound clock's group destroyed under the manager (scripts reach it by name): the manager makes
// itself a new one, and a group made later at the freed place under the same name stays the maker's,
// so its pause does not reach the sounds.
TEST_F(AudioManagerTest, ASoundClockDestroyedUnderTheManagerIsReplacedByItsOwn)
{
    DeclareBeep(" repeat=\"-1\"");
    zq::core::CTimeManager& time = zq::core::CTimeManager::Instance();
    const zq::core::CGroupTimer* const own = time.GetTimer("AudioManager");
    time.GetTimer("AudioManager")->Destroy();
    zq::core::CGroupTimer* other = time.AttachGroupTimer("AudioManager", nullptr);
    // The case is a script's group made at the freed place, as the allocator of the default build
    // gives it; the sanitizer's allocator keeps freed places back, and then there is nothing to show.
    if (other != own)
        GTEST_SKIP() << "the new group is not at the freed place";
    other->Pause(true);
    const unsigned h = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(Live(h)->IsPaused());
    EXPECT_NE(Manager().GetGroupTimer(), other);
}

TEST_F(AudioManagerTest, AdmissionLimitsStartsAndResumes)
{
    Declare({{"sfx/beep.wav", kBeep}, {"music/theme.wav", kSecond}, {"sfx/tick.wav", kBeep}},
            Sound("beep", "sfx/beep.wav", " repeat=\"-1\" concurrent_sound_play_delay=\"1000\"") +
                Sound("theme", "music/theme.wav", " repeat=\"-1\" max_concurrent_sound_play=\"1\"") +
                Sound("tick", "sfx/tick.wav", " repeat=\"-1\" max_concurrent_sound_play=\"2\""));
    // A streamed sound plays once at a time.
    const unsigned theme = Manager().Play("theme", -2, -2, -2, -2, -2);
    ASSERT_NE(theme, 0u);
    EXPECT_EQ(Manager().Play("theme", -2, -2, -2, -2, -2), 0u);
    // Nested pauses keep the count of playing instances right: once stopped, it may start again.
    Manager().Pause(theme, true);
    Manager().Pause(theme, true);
    Manager().Pause(theme, false);
    Manager().Pause(theme, false);
    EXPECT_EQ(ActiveState(theme), kActivePlaying);
    EXPECT_EQ(Manager().Play("theme", -2, -2, -2, -2, -2), 0u);
    Manager().Stop(theme, 0.0f);
    const unsigned again = Manager().Play("theme", -2, -2, -2, -2, -2);
    EXPECT_NE(again, 0u);

    // At most two; a paused one does not count, but it cannot come back while two play.
    const unsigned t1 = Manager().Play("tick", -2, -2, -2, -2, -2);
    const unsigned t2 = Manager().Play("tick", -2, -2, -2, -2, -2);
    ASSERT_TRUE(t1 != 0 && t2 != 0);
    EXPECT_EQ(Manager().Play("tick", -2, -2, -2, -2, -2), 0u);
    Manager().Pause(t1, true);
    const unsigned t3 = Manager().Play("tick", -2, -2, -2, -2, -2);
    ASSERT_NE(t3, 0u);
    Manager().Pause(t1, false);
    ASSERT_TRUE(Live(t1) && Live(t2));
    EXPECT_TRUE(Live(t1)->IsStopped());
    EXPECT_FALSE(Live(t2)->IsStopped());

    // Minimum interval: two paused instances resumed in one frame, the second is dropped.
    Frame(1000);
    const unsigned b1 = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_NE(b1, 0u);
    EXPECT_EQ(Manager().Play("beep", -2, -2, -2, -2, -2), 0u);
    Frame(1000);
    const unsigned b2 = Manager().Play("beep", -2, -2, -2, -2, -2);
    ASSERT_NE(b2, 0u);
    Frame(1000);
    Manager().Pause(b1, true);
    Manager().Pause(b2, true);
    Manager().Pause(b1, false);
    Manager().Pause(b2, false);
    ASSERT_TRUE(Live(b1) && Live(b2));
    EXPECT_FALSE(Live(b1)->IsStopped());
    EXPECT_EQ(ActiveState(b1), kActivePlaying);
    EXPECT_TRUE(Live(b2)->IsStopped());
}

TEST_F(AudioManagerTest, AnInstanceWhoseEndedChannelWasTakenPlaysOnAChannelOfItsOwn)
{
    DeclareBeep(" repeat=\"2\"");
    const unsigned first = Manager().Play("beep", -2, -2, -2, -2, -2);
    const AudioHandle firstChannel = ChannelOf(first);
    Mix(100); // the first ends; its channel is free in the library
    const unsigned second = Manager().Play("beep", -2, -2, -2, -2, -2);
    EXPECT_NE(ChannelOf(second), firstChannel);
    Frame(10); // the first replays
    ASSERT_NE(Live(first), nullptr);
    EXPECT_NE(ChannelOf(first), ChannelOf(second));
    EXPECT_EQ(ActiveState(first), kActivePlaying);
    EXPECT_EQ(ActiveState(second), kActivePlaying);
    Manager().SetVolume(first, 20.0f, 0.0f, 0.0f);
    EXPECT_EQ(Attribute(second, kAttribVolume), 1.0f);
}

TEST_F(AudioManagerTest, LengthPositionAndOnDemandLoading)
{
    Declare({{"sfx/second.wav", kSecond}, {"music/theme2.wav", kSecond}},
            "<sound_group flags=\"load_on_demand\">\n" + Sound("second", "sfx/second.wav") + "</sound_group>\n" +
                Sound("theme2", "music/theme2.wav", " max_concurrent_sound_play=\"1\""));
    // The manager loads on demand by default: nothing read until the first play.
    EXPECT_EQ(Manager().GetLength("second"), -1.0);
    EXPECT_EQ(Manager().GetLength("theme2"), 1000.0); // streams open at once
    const unsigned h = Manager().Play("second", -2, -2, -2, -2, -2);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Manager().GetLength("second"), 1000.0);
    EXPECT_EQ(Manager().GetLength(h), 1000.0);
    Mix(22050);
    EXPECT_EQ(Manager().GetPosition(h), 500.0);
    EXPECT_TRUE(Manager().SetPosition(h, 0.25f));
    EXPECT_EQ(Manager().GetPosition(h), 250.0);
    EXPECT_EQ(Mix(1)[0], 0.25f);

    const unsigned stream = Manager().Play("theme2", -2, -2, -2, -2, -2);
    EXPECT_TRUE(Manager().SetPosition(stream, 0.75f));
    EXPECT_EQ(Manager().GetPosition(stream), 750.0);

    // Unloaded samples come back on the next play.
    Manager().StopAll(0.0f);
    Frame(10);
    Manager().UnloadAllOnDemandSounds();
    const unsigned back = Manager().Play("second", -2, -2, -2, -2, -2);
    ASSERT_NE(back, 0u);
    EXPECT_EQ(ActiveState(back), kActivePlaying);
    EXPECT_EQ(Mix(1)[0], 0.25f);
}

TEST_F(AudioManagerTest, DeclarationsThatCannotLoadAreLeftOutWithALogLine)
{
    LogCapture log;
    Manager().SetLoadOnDemand(false);
    Declare({{"sfx/beep.wav", kBeep}, {"sfx/text.wav", "this is not a sound"}},
            Sound("missing", "sfx/missing.wav", " max_concurrent_sound_play=\"4\"") +
                Sound("text", "sfx/text.wav", " max_concurrent_sound_play=\"4\"") +
                Sound("textstream", "sfx/text.wav", " max_concurrent_sound_play=\"1\"") +
                "<sound_group flags=\"load_on_demand\">\n" + Sound("later", "sfx/text.wav") + "</sound_group>\n" +
                Sound("beep", "sfx/beep.wav"));
    EXPECT_FALSE(Manager().IsSound("missing"));
    EXPECT_TRUE(Manager().IsSound("beep"));
    EXPECT_TRUE(log.Contains("Cannot create sound from file \"sfx/text.wav\", error="));
    EXPECT_FALSE(Manager().IsSound("textstream"));
    // An on-demand sample is known by its file's presence; it fails on first play (logged), and
    // the instance without a channel goes away.
    const unsigned h = Manager().Play("later", -2, -2, -2, -2, -2);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ChannelOf(h), 0u);
    Frame(10);
    Frame(10);
    EXPECT_FALSE(Manager().IsSound(h));
}

// A sound longer than a sample may be kept in memory is left out, with the file and the reason in
// the log, and the game goes on; declared streamed, the same file plays.
TEST_F(AudioManagerTest, ASampleTooLongToKeepInMemoryIsLeftOutWithItsReasonAndPlaysStreamed)
{
    LogCapture log;
    Manager().SetLoadOnDemand(false);
    const std::string tooLong = zqtest::ReadFile(zqtest::TestDataPath("sound_memory") +
                                                 "/silence-a-frame-over-the-sample-limit.flac");
    ASSERT_FALSE(tooLong.empty());
    Declare({{"sfx/long.flac", tooLong}, {"sfx/beep.wav", kBeep}},
            Sound("long", "sfx/long.flac") +
                Sound("longstream", "sfx/long.flac", " max_concurrent_sound_play=\"1\"") +
                Sound("beep", "sfx/beep.wav"));
    EXPECT_FALSE(Manager().IsSound("long"));
    EXPECT_TRUE(
        log.Contains("Cannot create sound from file \"sfx/long.flac\", error=15 (longer than a sound kept in "
                     "memory may be"))
        << log.Text();
    EXPECT_EQ(Manager().Play("long", -2, -2, -2, -2, -2), 0u);
    EXPECT_TRUE(Manager().IsSound("beep"));
    EXPECT_NE(Manager().Play("beep", -2, -2, -2, -2, -2), 0u);
    EXPECT_DOUBLE_EQ(Manager().GetLength("longstream"), 8640001 * 1000.0 / 48000);
    const unsigned stream = Manager().Play("longstream", -2, -2, -2, -2, -2);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(ActiveState(stream), kActivePlaying);
}

TEST_F(AudioManagerTest, WithoutAnOutputDeviceNothingPlaysAndTheGameRunsOn)
{
    CAudioManager::DestroyInstance();
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    const bool available = Manager().IsAudioAvailable();
    if (saved)
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(available);
    LogCapture log;
    DeclareBeep();
    EXPECT_FALSE(Manager().IsSound("beep"));
    EXPECT_EQ(Manager().Play("beep", -2, -2, -2, -2, -2), 0u);
    EXPECT_TRUE(log.Contains("Audio is not available, sounds are not loaded"));
    EXPECT_TRUE(Manager().Update());
    Manager().PauseAll(true);
    Manager().StopAll(0.0f);
}

} // namespace
} // namespace zqtest
