// Input recorded from the running game and played back into it through Ctrl+Alt+P, the player's own
// way to start a replay, on tavo's real start-up.

#include "tools/zqplaythrough/HeadlessGame.h"

#include "support/TempDir.h"

#include "engine/core/Playback.h"
#include "engine/core/Record.h"
#include "engine/gui/WidgetManager.h"
#include "engine/misc/TextConvert.h"
#include "game/App.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using zq::replay::CPlayback;
using zq::replay::CRecord;
using zq::replay::InputEvent;

// The built game folder seen through links, with room for a "replay" of the test's own.
class LinkedGameFolder {
public:
    LinkedGameFolder()
    {
        for (const auto& entry : std::filesystem::directory_iterator(ZQ_GAME_DIR))
            std::filesystem::create_symlink(entry.path(), m_Dir.Path() + "/" + entry.path().filename().string());
    }
    const std::string& Path() const { return m_Dir.Path(); }

private:
    zqtest::TempDir m_Dir;
};

std::string Describe(const InputEvent& e)
{
    return std::to_string(e.time) + ": kind " + std::to_string(e.GetKind()) + " modifiers " +
           std::to_string(e.GetModifiers()) + " value " + std::to_string(e.value) + " data " + std::to_string(e.data);
}

std::vector<std::string> Describe(const std::vector<InputEvent>& events, int shift)
{
    std::vector<std::string> out;
    for (InputEvent e : events) {
        e.time += shift;
        out.push_back(Describe(e));
    }
    return out;
}

} // namespace

TEST(TavoReplay, InputRecordedInTheGamePlaysBackThroughCtrlAltP)
{
    LinkedGameFolder game;
    zqtest::TempDir data;
    CRecord& record = CRecord::Instance();
    record.Clear();

    // The first run records what reaches the widget manager once the game runs, frame by frame.
    using Input = std::function<void(zq::gui::CWidgetManager&)>;
    const std::map<int, Input> input = {
        {0, [](zq::gui::CWidgetManager& w) { w.OnMouseMove(zq::misc::Vector<int>(512, 384), 0); }},
        {3, [](zq::gui::CWidgetManager& w) { w.OnMouseDown(zq::misc::Vector<int>(500, 380), 0, 0); }},
        {4, [](zq::gui::CWidgetManager& w) { w.OnMouseUp(zq::misc::Vector<int>(501, 381), 0, 0); }},
        {9, [](zq::gui::CWidgetManager& w) { w.OnMouseWheel(zq::misc::Vector<int>(10, 700), -3, 1); }},
        {9, [](zq::gui::CWidgetManager& w) { w.OnKeyDown('N', 2, 0x310001); }},
        {12, [](zq::gui::CWidgetManager& w) { w.OnChar(L'ж', 0, 0x310001); }},
    };
    int started = -1;
    zq::tools::CHeadlessGame recording(game.Path(), data.Path());
    recording.Run(700, [&](tavo::CApp& app, int frame) {
        if (started < 0 && zq::tools::CHeadlessGame::IsGameRunning(app)) {
            started = frame;
            record.Start();
        }
        if (started < 0)
            return;
        const auto [first, last] = input.equal_range(frame - started);
        for (auto it = first; it != last; ++it)
            it->second(app.GetWidgetManager());
        if (frame - started == 20) {
            record.Stop();
            app.Stop();
        }
    });
    ASSERT_GE(started, 0) << "the game never ran";
    const std::vector<InputEvent> recorded = record.GetEvents();
    ASSERT_EQ(recorded.size(), input.size());
    EXPECT_EQ(recorded[1].time, 3 * zq::tools::CHeadlessGame::kFrameMs);
    ASSERT_TRUE(record.SaveEvents(zq::misc::Utf8ToWide(game.Path() + "/replay")));

    // The second run presses Ctrl+Alt+P once the game runs, and records again what the player
    // delivers: the same calls, each a frame after its time (the player delivers an event once its
    // time has passed).
    record.Clear();
    int pressed = -1;
    int finished = -1;
    zq::tools::CHeadlessGame playing(game.Path(), data.Path());
    playing.Run(700, [&](tavo::CApp& app, int frame) {
        if (pressed < 0 && zq::tools::CHeadlessGame::IsGameRunning(app)) {
            pressed = frame;
            playing.PressPlaybackKey(app);
            record.Start();
        } else if (pressed >= 0 && finished < 0 && !CPlayback::Instance().IsPlaying()) {
            finished = frame;
            app.Stop();
        }
    });
    record.Stop();
    ASSERT_GE(pressed, 0);
    EXPECT_EQ(CPlayback::Instance().GetEventCount(), input.size());
    // Started on the frame after the key, it ends on the frame after the last event's.
    EXPECT_EQ(finished - pressed, 12 + 2);
    EXPECT_EQ(Describe(record.GetEvents(), 0), Describe(recorded, zq::tools::CHeadlessGame::kFrameMs));
    record.Clear();
}
