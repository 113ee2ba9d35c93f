/*
 * Tests CFlash through FakeFlashFactory, so each call CFlash makes into its control is logged and
 * can be checked. Each FlashTest owns a factory for the whole test on top of the recording
 * graphics device. FlashNoControl runs without one to show that an object with no control still
 * answers every call. The tests follow the object's life: the setup calls on construction,
 * LoadMovie's checks on path and size, the Play/Pause/Resume/Stop states with nested pause counts,
 * Update ending a finished movie, the module shared across objects, drawing into a texture, and
 * the event sink and site handed to the control.
 */
#include "engine/media/ControlSite.h"
#include "engine/media/Flash.h"
#include "engine/media/FlashSink.h"
#include "engine/graphics/Texture.h"
#include "graphics/GraphicsTestSupport.h"
#include "media/FakeFlash.h"
#include "support/CurrentFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using zq::graphics::CFlash;
using zqtest::FakeFlashFactory;

namespace {

// Default-constructed sound name, passed wherever a test wants no movie sound.
const zq::String<char, 88> kNoSound;

// Counts exact matches, for checks where other calls may come between or repeat.
int Count(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class FlashTest : public zqtest::RecordingDeviceTest {
protected:
    // A fixture member, so it is built before and destroyed after every CFlash made in a test
    // body.
    FakeFlashFactory factory;
};

} // namespace

// A plain TEST, so no FakeFlashFactory exists. The object must stay usable, and every query must
// give its empty answer.
TEST(FlashNoControl, EveryOperationIsHarmlessAndLoadingFails)
{
    zqtest::LogCapture log;
    CFlash flash(L"/movies/intro.swf", 64, 32, kNoSound);
    EXPECT_FALSE(flash.HasControl());
    EXPECT_TRUE(log.Contains("the Flash control cannot be created"));
    EXPECT_FALSE(flash.LoadMovie(L"/movies/intro.swf", 64, 32, kNoSound));
    flash.Play();
    flash.Pause();
    flash.Update();
    // PauseAll reaches this control-less object too and must leave it stopped.
    CFlash::PauseAll(true);
    EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
    EXPECT_EQ(flash.GetTexture(true), nullptr);
    EXPECT_EQ(flash.GetVariable(L"pause_count"), L"");
    EXPECT_EQ(flash.GetTotalFrames(), -1);
    EXPECT_EQ(flash.GetCurrentFrame(), -1);
    EXPECT_EQ(flash.GetSize().x, 0);
    EXPECT_FALSE(CFlash::IsModuleLoaded());
    EXPECT_EQ(CFlash::GetFlashVersion(), 0.0f);
}

TEST_F(FlashTest, EmptyNameSetsUpTheControlButLoadsNothing)
{
    CFlash flash(L"", 64, 32, kNoSound);
    ASSERT_TRUE(flash.HasControl());
    EXPECT_EQ(factory.creations, std::vector<std::string>{"module"});
    // An empty name still creates the control from the module and runs this setup in order, ending
    // with the event subscription. No PutMovie or Play follows.
    const std::vector<std::string> expected = {"SetClientSite", "SetWMode Transparent", "SetScaleMode 2",
                                               "InPlaceActivate", "Advise"};
    EXPECT_EQ(factory.Last().calls, expected);
    EXPECT_NE(factory.Last().site, nullptr);
    EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
    EXPECT_EQ(flash.GetTexture(false), nullptr);
}

TEST_F(FlashTest, LoadingARelativeNamePlaysItIntoATextureOfItsSize)
{
    zqtest::TempDir dir;
    // The temporary folder becomes the current folder, so a relative name resolves under it.
    zqtest::CurrentFolder here(dir.Path());
    CFlash flash(L"", 0, 0, kNoSound);
    // The construction's calls are cleared, so only LoadMovie's calls are counted below.
    factory.Last().calls.clear();

    ASSERT_TRUE(flash.LoadMovie(L"menu/title.swf", 40, 24, kNoSound));
    const std::wstring folder(dir.Path().begin(), dir.Path().end());
    // A relative name is joined to the current folder with a slash: menu/title.swf becomes
    // <folder>/menu/title.swf.
    EXPECT_EQ(factory.Last().movie, folder + L"/menu/title.swf");
    EXPECT_EQ(flash.GetState(), CFlash::StatePlaying);
    EXPECT_EQ(flash.GetSize().x, 40);
    EXPECT_EQ(flash.GetSize().y, 24);
    ASSERT_NE(flash.GetTexture(false), nullptr);
    EXPECT_EQ(flash.GetTexture(false)->GetWidth(), 40);
    EXPECT_EQ(flash.GetTexture(false)->GetHeight(), 24);
    // The object rectangle is set exactly once to the movie's size, as left 0, top 0, right 40,
    // bottom 24.
    EXPECT_EQ(Count(factory.Last().calls, "SetObjectRects 0,0,40,24"), 1);
    EXPECT_EQ(Count(factory.Last().calls, "Play"), 1);
}

TEST_F(FlashTest, RefusedMovieStopsThePreviousOneAndKeepsItsTexture)
{
    CFlash flash(L"/a.swf", 16, 16, kNoSound);
    ASSERT_EQ(flash.GetState(), CFlash::StatePlaying);
    zq::graphics::CTexture* before = flash.GetTexture(false);
    factory.Last().refuseMovies = true;
    zqtest::LogCapture log;
    // A refused PutMovie stops the old movie but keeps its texture and its 16-pixel size. The new
    // 32 x 32 is never applied.
    EXPECT_FALSE(flash.LoadMovie(L"/b.swf", 32, 32, kNoSound));
    EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
    EXPECT_EQ(flash.GetTexture(false), before);
    EXPECT_EQ(flash.GetSize().x, 16);
    EXPECT_TRUE(log.Contains("the Flash control refuses the movie /b.swf"));
}

TEST_F(FlashTest, BadPathsAndSizesAreRefusedBeforeTheControlSeesThem)
{
    struct Case {
        std::wstring file;
        int width, height;
        const char* logged;
    };
    // A path of 260 characters (a slash plus 259) is refused, and so is a width or height of 0, of
    // -1 or of 70000. Each refusal is logged with the numbers as given.
    const Case cases[] = {
        {L"/" + std::wstring(259, L'x'), 8, 8, "movie path too long"},
        {L"/ok.swf", 0, 8, "bad size 0 x 8"},
        {L"/ok.swf", 8, -1, "bad size 8 x -1"},
        {L"/ok.swf", 70000, 8, "bad size 70000 x 8"},
    };
    CFlash flash(L"", 0, 0, kNoSound);
    for (const Case& c : cases) {
        zqtest::LogCapture log;
        factory.Last().calls.clear();
        EXPECT_FALSE(flash.LoadMovie(c.file, c.width, c.height, kNoSound)) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        // An empty log shows the checks run before any control call, PutMovie included.
        EXPECT_TRUE(factory.Last().calls.empty()) << c.logged;
    }
}

TEST_F(FlashTest, PlayStopAndPauseOnlyActInTheirStates)
{
    CFlash flash(L"/a.swf", 8, 8, kNoSound);
    auto& calls = factory.Last().calls;
    calls.clear();

    flash.Play(); // playing already
    EXPECT_TRUE(calls.empty());
    // Two pauses produce a single StopPlay. The second pause only adds to the count.
    flash.Pause();
    flash.Pause();
    EXPECT_EQ(flash.GetState(), CFlash::StatePaused);
    EXPECT_EQ(calls, std::vector<std::string>{"StopPlay"});
    // Play does not undo a pause; only Resume does.
    flash.Play(); // paused
    // Two pauses need two resumes: the first Resume leaves the movie paused, and the second calls
    // Play once.
    flash.Resume();
    EXPECT_EQ(flash.GetState(), CFlash::StatePaused);
    flash.Resume();
    EXPECT_EQ(flash.GetState(), CFlash::StatePlaying);
    EXPECT_EQ(calls, (std::vector<std::string>{"StopPlay", "Play"}));

    flash.Stop();
    EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
    calls.clear();
    // Stop and Pause while stopped call nothing on the control.
    flash.Stop();
    flash.Pause();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
    // Play starts afresh whatever pauses were counted while stopped.
    flash.Play();
    EXPECT_EQ(flash.GetState(), CFlash::StatePlaying);
    flash.Pause();
    flash.Resume();
    EXPECT_EQ(flash.GetState(), CFlash::StatePlaying);
}

TEST_F(FlashTest, UpdateStopsAMovieThatHasEnded)
{
    CFlash flash(L"/a.swf", 8, 8, kNoSound);
    // Update leaves a movie alone while the control reports IsPlaying true.
    flash.Update();
    EXPECT_EQ(flash.GetState(), CFlash::StatePlaying);
    // Once the control reports it is not playing, Update rewinds to frame 0 and then calls
    // StopPlay, in that order.
    factory.Last().playing = false;
    factory.Last().calls.clear();
    flash.Update();
    EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
    EXPECT_EQ(factory.Last().calls, (std::vector<std::string>{"GotoFrame 0", "StopPlay"}));
}

TEST_F(FlashTest, PauseAllCountsNestedPausesInEveryMovie)
{
    CFlash first(L"/a.swf", 8, 8, kNoSound);
    CFlash second(L"/b.swf", 8, 8, kNoSound);
    // An unparsable count is read as 0, so after the same pauses this movie ends at 1, like the
    // first, which starts with no variable at all.
    factory.records[1]->variables[L"pause_count"] = L"not a number";

    // Two nested pauses and one resume: each movie's pause_count goes 1, 2, then back to 1, and
    // the movie stays paused.
    CFlash::PauseAll(true);
    CFlash::PauseAll(true);
    CFlash::PauseAll(false);
    EXPECT_EQ(first.GetState(), CFlash::StatePaused);
    EXPECT_EQ(second.GetState(), CFlash::StatePaused);
    EXPECT_EQ(first.GetVariable(L"pause_count"), L"1");
    EXPECT_EQ(second.GetVariable(L"pause_count"), L"1");
    // The last resume brings the count to 0 and the movie back to playing.
    CFlash::PauseAll(false);
    EXPECT_EQ(first.GetState(), CFlash::StatePlaying);
    EXPECT_EQ(first.GetVariable(L"pause_count"), L"0");

    struct Case {
        std::wstring before;
        bool pause;
        std::wstring after;
    };
    // The count is read from its leading number and stepped by one. An empty count counts as 0, so
    // a pause gives 1. 12 becomes 13. -3 resumed goes below zero to -4. "7 apples" reads as 7, and
    // resumed gives 6.
    const Case cases[] = {{L"", true, L"1"}, {L"12", true, L"13"}, {L"-3", false, L"-4"}, {L"7 apples", false, L"6"}};
    for (const Case& c : cases) {
        first.SetVariable(L"pause_count", c.before);
        second.SetVariable(L"pause_count", c.before);
        CFlash::PauseAll(c.pause);
        EXPECT_EQ(first.GetVariable(L"pause_count"), c.after);
    }
}

TEST_F(FlashTest, ModuleStaysLoadedWhileAnyObjectLives)
{
    auto first = std::make_unique<CFlash>(L"", 0, 0, kNoSound);
    auto second = std::make_unique<CFlash>(L"", 0, 0, kNoSound);
    // Two live objects load the module once.
    EXPECT_EQ(factory.moduleLoads, 1);
    EXPECT_EQ(CFlash::LiveCount(), 2u);
    // Freeing the first object keeps the module loaded while the second lives. Only the last
    // object frees it.
    first.reset();
    EXPECT_TRUE(CFlash::IsModuleLoaded());
    EXPECT_EQ(factory.moduleFrees, 0);
    second.reset();
    EXPECT_FALSE(CFlash::IsModuleLoaded());
    EXPECT_EQ(factory.moduleFrees, 1);
    // Destroying an object closes its control and unsubscribes with the cookie Advise returned.
    EXPECT_TRUE(factory.records[0]->closed);
    EXPECT_EQ(Count(factory.records[1]->calls, "Unadvise 7"), 1);

    // An object made after the last one went loads the module again, bringing the count to 2.
    CFlash third(L"", 0, 0, kNoSound);
    EXPECT_EQ(factory.moduleLoads, 2);
}

TEST_F(FlashTest, WithoutTheModuleTheRegisteredControlIsUsed)
{
    // With the module unavailable, the registered control is used, and IsModuleLoaded stays false.
    factory.moduleAvailable = false;
    CFlash flash(L"", 0, 0, kNoSound);
    EXPECT_EQ(factory.creations, std::vector<std::string>{"registered"});
    EXPECT_TRUE(flash.HasControl());
    EXPECT_FALSE(CFlash::IsModuleLoaded());
}

TEST_F(FlashTest, RedrawLetsTheControlPaintTheTexture)
{
    CFlash flash(L"/a.swf", 4, 3, kNoSound);
    // Fill is changed after construction, so the pixels checked below come from the Draw that
    // GetTexture(true) triggers.
    factory.Last().fill = 0x80FF0010u;
    // GetTexture(true) has the control draw once into the 4x3 texture. GetTexture(false) below
    // returns the texture without drawing, so Draw stays at one.
    zq::graphics::CTexture* texture = flash.GetTexture(true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Count(factory.Last().calls, "Draw 4x3"), 1);
    // The surface's buffer is created and loaded before its 4 x 3 = 12 pixels are compared with
    // the fill.
    ASSERT_TRUE(texture->GetSurface()->CreateBuffer());
    ASSERT_TRUE(texture->GetSurface()->LoadBuffer());
    const uint32_t* pixels = texture->GetSurface()->GetBuffer();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pixels[i], 0x80FF0010u) << i;
    flash.GetTexture(false);
    EXPECT_EQ(Count(factory.Last().calls, "Draw 4x3"), 1);
}

TEST_F(FlashTest, ControlQueriesPassThrough)
{
    CFlash flash(L"/a.swf", 8, 8, kNoSound);
    EXPECT_EQ(flash.GetTotalFrames(), 40);
    EXPECT_EQ(flash.GetCurrentFrame(), 3);
    flash.SetVariable(L"score", L"10");
    EXPECT_EQ(flash.GetVariable(L"score"), L"10");
    factory.Last().calls.clear();
    // Indexes 0, 1 and 2 give Low, Medium and High. 3 and -1 reach the control not at all.
    for (int index : {0, 1, 2, 3, -1})
        flash.SetQuality(index);
    EXPECT_EQ(factory.Last().calls,
              (std::vector<std::string>{"SetQuality Low", "SetQuality Medium", "SetQuality High"}));
    flash.SetMute(true);
    EXPECT_TRUE(flash.IsMuted());
}

TEST_F(FlashTest, FlashVersionComesFromTheRegisteredControl)
{
    // The major number sits in the high 16 bits and the fraction in the low 16 bits: (10 << 16) |
    // 32768 gives 10 + 32768/65536 = 10.5.
    factory.version = (10 << 16) | 32768;
    EXPECT_FLOAT_EQ(CFlash::GetFlashVersion(), 10.5f);
    // The registered control made to read the version is closed afterwards.
    EXPECT_TRUE(factory.Last().closed);
    factory.registeredAvailable = false;
    // With no registered control, the version is 0.
    EXPECT_EQ(CFlash::GetFlashVersion(), 0.0f);
}

TEST_F(FlashTest, EventSinkAnswersTheControlsEvents)
{
    using zq::platform::flash::FlashEventArg;
    CFlash flash(L"", 0, 0, kNoSound);
    zq::platform::flash::CFlashEvents* events = factory.Last().events;
    ASSERT_NE(events, nullptr);
    FlashEventArg text;
    text.isString = true;
    FlashEventArg number;
    // A default FlashEventArg is the non-string argument. Each case calls Invoke as the control
    // would.
    struct Case {
        int32_t dispId;
        std::vector<FlashEventArg> args;
        int32_t result;
    };
    // Ids given the arguments they expect return 0. Id 150 with too few arguments, or with a
    // non-string second argument, returns the same error as an unknown id.
    const Case cases[] = {
        {-609, {}, 0},
        {1958, {number}, 0},
        {150, {text, text}, 0},
        {150, {text}, static_cast<int32_t>(0x80020003)},
        {150, {text, number}, static_cast<int32_t>(0x80020003)},
        {42, {}, static_cast<int32_t>(0x80020003)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(events->Invoke(c.dispId, c.args), c.result) << c.dispId;
}

TEST_F(FlashTest, SiteHasNoWindowOrDeviceContextToGive)
{
    CFlash flash(L"", 0, 0, kNoSound);
    zq::platform::flash::CFlashSite* site = factory.Last().site;
    ASSERT_NE(site, nullptr);
    // The site handed to the control is a CControlSite whose owner is this CFlash.
    EXPECT_EQ(static_cast<zq::graphics::CControlSite*>(site)->GetOwner(), &flash);
    // The site gives no window and no device context. Each request returns its own error code.
    EXPECT_EQ(site->GetWindow(), static_cast<int32_t>(0x80004005));
    EXPECT_EQ(site->GetDC(), static_cast<int32_t>(0x80070057));
    // AdjustRect accepts a rectangle and returns 0, but rejects null with the code GetDC returns.
    int32_t rect[4] = {0, 0, 4, 4};
    EXPECT_EQ(site->AdjustRect(rect), 0);
    EXPECT_EQ(site->AdjustRect(nullptr), static_cast<int32_t>(0x80070057));
    // The pointer starts non-null, so the test can see GetMoniker clear it while returning an
    // error.
    void* moniker = &flash;
    EXPECT_EQ(site->GetMoniker(&moniker), static_cast<int32_t>(0x80004001));
    EXPECT_EQ(moniker, nullptr);
}
