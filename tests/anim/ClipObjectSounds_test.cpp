/*
 * Tests how a clip object starts, tracks and ends the sounds tied to its key points. The fixture
 * declares six sounds in a fresh audio manager. Make builds an image object from key times and
 * sound points and loads it into a Probe. Listed and Handles read that object's entries from the
 * list shared by all clip objects. Each test drives the probe with Play, MoveTime, SetTime, Pause
 * or Stop, then checks the shared list and the manager.
 */
#include "ClipObjectTestSupport.h"
#include "sound/AudioTestSupport.h"

#include "engine/sound/Sound.h"

#include <algorithm>
#include <string>

using namespace cliptest;

namespace {

// Sound points started through a fresh audio manager: "long" lasts a second, "short" 100 ms and
// "loop" (100 ms) repeats for ever.
class ClipObjectSoundsTest : public zqtest::AudioFixture
{
protected:
    void SetUp() override
    {
        zqtest::AudioFixture::SetUp();
        // After a fatal failure in the audio fixture the sounds are not declared, and gtest skips
        // the test body.
        if (HasFatalFailure())
            return;
        // 4410 samples are a tenth of the 44100 that last one second. The loop sound reuses the
        // short data and differs only by its repeat attribute.
        const std::string second = zqtest::MakeConstantWav(0.25f, 44100);
        const std::string tenth = zqtest::MakeConstantWav(0.25f, 4410);
        Declare({{"s/long.wav", second}, {"s/short.wav", tenth}, {"s/a.wav", second}, {"s/b.wav", second},
                 {"s/c.wav", second}, {"s/loop.wav", tenth}},
                Sound("long", "s/long.wav") + Sound("short", "s/short.wav") + Sound("a", "s/a.wav") +
                    Sound("b", "s/b.wav") + Sound("c", "s/c.wav") + Sound("loop", "s/loop.wav", "repeat=\"-1\""));
    }

    void TearDown() override
    {
        // Probes go first, while the audio manager still exists, since destroying a probe ends its
        // sounds.
        m_Probes.clear();
        zqtest::AudioFixture::TearDown();
    }

    Probe& Make(const std::vector<KeyPoint>& keys, const std::vector<std::pair<int, std::string>>& sounds,
                int type = CClipObject::AnimationTypeOnce, int direction = CClipObject::AnimationDirectionForward)
    {
        // The description stays in m_Descriptions for the whole test because the probe is loaded
        // from its raw pointer.
        m_Descriptions.push_back(std::make_unique<Description>(ClipObjectBase::KindImage, keys, sounds));
        ClipObjectBase* d = m_Descriptions.back()->Get();
        d->animationType = type;
        d->animationDirection = direction;
        m_Probes.push_back(std::make_unique<Probe>());
        m_Probes.back()->Load(d, nullptr);
        return *m_Probes.back();
    }

    // The names of the object's listed sounds, by handle (the order they started in).
    static std::vector<std::string> Listed(const CClipObject& object)
    {
        // Handles are sorted on the premise that the manager hands them out in rising order, which
        // makes this the starting order. A handle whose sound has ended shows as (gone).
        std::vector<unsigned> handles;
        for (const CClipObject::SoundEntry& entry : CClipObject::GetSoundList()) {
            if (entry.first == &object)
                handles.push_back(entry.second);
        }
        std::sort(handles.begin(), handles.end());
        std::vector<std::string> names;
        for (unsigned handle : handles) {
            const zq::sound::CSound* sound = Live(handle);
            names.push_back(sound ? Manager().GetSoundTypeName(sound->GetType()) : "(gone)");
        }
        return names;
    }

    static std::vector<unsigned> Handles(const CClipObject& object)
    {
        std::vector<unsigned> handles;
        for (const CClipObject::SoundEntry& entry : CClipObject::GetSoundList()) {
            if (entry.first == &object)
                handles.push_back(entry.second);
        }
        return handles;
    }

    std::vector<std::unique_ptr<Description>> m_Descriptions;
    std::vector<std::unique_ptr<Probe>> m_Probes;
};

std::vector<KeyPoint> Keys(std::initializer_list<int> times)
{
    std::vector<KeyPoint> keys;
    // Each key lies at time t with value t, so Keys({0, 100}) makes keys at 0 and 100.
    for (int t : times)
        keys.push_back(Key(t, static_cast<float>(t), 0, false));
    return keys;
}

} // namespace

TEST_F(ClipObjectSoundsTest, MoveTimeFiresEveryKeysSoundInOrderAndSetTimeOnlyTheKeyThere)
{
    Probe& probe = Make(Keys({0, 100, 200, 300, 1000}), {{100, "a"}, {200, "b"}, {300, "c"}});
    probe.Play();
    probe.UpdateAnimation();
    // At time 0 the only key has no sound, so nothing starts.
    EXPECT_TRUE(Listed(probe).empty());
    // Moving to 320 crosses the keys at 100, 200 and 300, and their sounds start in key order.
    probe.MoveTime(320, true);
    EXPECT_EQ(Listed(probe), (std::vector<std::string>{"a", "b", "c"}));

    probe.StopAllSounds();
    EXPECT_TRUE(Handles(probe).empty());
    // SetTime starts only the sound of the key at the new time, so 300 gives c alone. 250 lies on
    // no key, so the list keeps just the c started before.
    probe.SetTime(300, true);
    EXPECT_EQ(Listed(probe), std::vector<std::string>{"c"});
    probe.SetTime(250, true);
    EXPECT_EQ(Listed(probe), std::vector<std::string>{"c"});
}

TEST_F(ClipObjectSoundsTest, ASoundStartsWhereItsKeyLiesBehindOrNotAtAll)
{
    struct Case
    {
        const char* sound;
        int moveTo;   // the key is at 100
        bool started; // and tracked
        double position;
    };
    // With the key at 100, moving to t starts the sound t - 100 ms in, so long at 400 plays from
    // 300. short at 500 would start 400 ms into a 100 ms sound, so it is not started, and loop at
    // 500 is not tracked either.
    const Case cases[] = {
        {"long", 100, true, 0},    {"long", 400, true, 300},    {"short", 150, true, 50},
        {"short", 500, false, 0},  {"loop", 150, true, 50},     {"loop", 500, false, 0},
    };
    for (const Case& c : cases) {
        Probe& probe = Make(Keys({0, 100, 2000}), {{100, c.sound}});
        probe.Play();
        probe.UpdateAnimation();
        probe.MoveTime(c.moveTo, true);
        const std::vector<unsigned> handles = Handles(probe);
        ASSERT_EQ(handles.size(), c.started ? 1u : 0u) << c.sound << " at " << c.moveTo;
        // A sound that does not repeat for ever is not even started once its time has passed.
        if (!c.started && std::string(c.sound) != "loop") {
            EXPECT_EQ(Manager().GetSoundCount(), 0) << c.sound << " at " << c.moveTo;
        }
        if (c.started) {
            EXPECT_NEAR(Manager().GetPosition(handles[0]), c.position, 1.0) << c.sound << " at " << c.moveTo;
        }
        probe.StopAllSounds();
        Frame(10);
        // Nothing is left playing: sounds whose time had passed were never kept.
        EXPECT_EQ(Manager().GetSoundCount(), 0) << c.sound << " at " << c.moveTo;
    }
}

TEST_F(ClipObjectSoundsTest, LoopingObjectsSoundShortPointsInTheFirstPeriodOnly)
{
    // With keys 0, 50 and 500 the loop period is 500 ms. Stepping to 1600 reaches periods starting
    // at 0, 500, 1000 and 1500.
    Probe& probe = Make(Keys({0, 50, 500}), {{50, "short"}, {0, "long"}}, CClipObject::AnimationTypeLoop);
    probe.Play();
    int shortStarts = 0;
    int longStarts = 0;
    unsigned seen = 0;
    for (int t = 0; t <= 1600; t += 10) {
        probe.MoveTime(t, true);
        for (unsigned handle : Handles(probe)) {
            // Handles rise with each start, so a handle not above the last one seen was already
            // counted.
            if (handle <= seen)
                continue;
            seen = handle;
            ASSERT_NE(Live(handle), nullptr);
            const std::string name = Manager().GetSoundTypeName(Live(handle)->GetType());
            shortStarts += name == "short";
            longStarts += name == "long";
        }
    }
    // "long" (a second) reaches into the second period, where it starts once more at 500 ms.
    EXPECT_EQ(shortStarts, 1);
    EXPECT_EQ(longStarts, 2);
}

TEST_F(ClipObjectSoundsTest, BackwardLoopsSoundTheirKeysFromLastToFirst)
{
    Probe& probe = Make(Keys({0, 100, 200}), {{0, "a"}, {100, "b"}, {200, "c"}}, CClipObject::AnimationTypeLoop,
                        CClipObject::AnimationDirectionBackward);
    probe.Play();
    // Running backwards, time 0 sounds c at key 200. 150 ms later the object has passed key 100
    // for b but not key 0, so a never starts.
    probe.MoveTime(0, true);
    probe.MoveTime(150, true);
    EXPECT_EQ(Listed(probe), (std::vector<std::string>{"c", "b"}));
}

TEST_F(ClipObjectSoundsTest, DisabledSoundsAreMutedAndStartNoMore)
{
    Probe& probe = Make(Keys({0, 100, 200, 3000}), {{100, "a"}, {200, "b"}});
    probe.Play();
    probe.UpdateAnimation();
    probe.MoveTime(150, true);
    const std::vector<unsigned> running = Handles(probe);
    ASSERT_EQ(running.size(), 1u);

    // Disabling mutes the running a at once. Moving on to 250 then crosses key 200 without
    // starting b, so the handle list stays the same.
    probe.DisableSounds(true);
    EXPECT_TRUE(probe.IsSoundsDisabled());
    EXPECT_EQ(Manager().GetVolume(running[0]), 0.0f);
    probe.MoveTime(250, true);
    EXPECT_EQ(Handles(probe), running);

    probe.DisableSounds(false);
    // Enabling again returns the running sound to its full volume.
    EXPECT_EQ(Manager().GetVolume(running[0]), Manager().GetMaxVolume(running[0]));
    EXPECT_GT(Manager().GetVolume(running[0]), 0.0f);
}

TEST_F(ClipObjectSoundsTest, PauseStopAndDestructionReachTheSounds)
{
    Probe& probe = Make(Keys({0, 100, 3000}), {{0, "long"}, {100, "a"}});
    probe.Play();
    // long lies on key 0, so the first update at time 0 starts it; a at 100 is not reached yet.
    probe.UpdateAnimation();
    const std::vector<unsigned> handles = Handles(probe);
    ASSERT_EQ(handles.size(), 1u);
    ASSERT_NE(Live(handles[0]), nullptr);
    probe.Pause();
    EXPECT_TRUE(Live(handles[0])->IsPaused());
    probe.Play();
    EXPECT_FALSE(Live(handles[0])->IsPaused());

    // Stop ends the sounds; Play then restarts from the first key and its sound.
    probe.Stop();
    EXPECT_TRUE(Handles(probe).empty());
    Frame(10);
    EXPECT_FALSE(Manager().IsSound(handles[0]));
    probe.Play();
    probe.UpdateAnimation();
    EXPECT_EQ(Listed(probe), std::vector<std::string>{"long"});

    // Sounds that ended elsewhere leave the list at the next purge.
    ASSERT_EQ(Handles(probe).size(), 1u);
    // A sound stopped through the manager keeps its entry in the object's list until PurgeSounds
    // drops the ended handles.
    Manager().Stop(Handles(probe)[0], 0.0f);
    Frame(10);
    probe.PurgeSounds();
    EXPECT_TRUE(Handles(probe).empty());

    probe.MoveTime(100, true);
    const std::vector<unsigned> last = Handles(probe);
    ASSERT_EQ(last.size(), 1u);
    // Destroying the probes ends their sounds and empties the shared list, so TearDown finds
    // nothing left.
    m_Probes.clear();
    Frame(10);
    EXPECT_FALSE(Manager().IsSound(last[0]));
    EXPECT_TRUE(CClipObject::GetSoundList().empty());
}
