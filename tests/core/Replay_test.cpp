/*
 * Tests input recording and playback. CRecord collects input stamped with application time and
 * saves it to a file; CPlayback loads such files and, once started, delivers each event to the
 * widget manager as frames advance; InputEvent fixes the 16-byte record both sides share. Time
 * moves only through the fixture's Frame calls, and delivered input shows up as strings a
 * RecordingWindow appends to m_Events, where input events end in " @" and the application time.
 * CPlayback and CRecord are singletons, so each test sets up the state it needs.
 */
#include "AppFixture.h"

#include "engine/core/InputEvent.h"
#include "fuzz/ReplayCheck.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/win/Message.h"
#include "engine/platform/win/Messages.h"
#include "support/KeptInputs.h"

#include <SDL.h>

#include <filesystem>
#include <functional>

using namespace apptest;
using zq::replay::CPlayback;
using zq::replay::CRecord;
using zq::replay::InputEvent;

namespace {

// Folder of prepared replay files. Names starting with "valid-" are expected to load and all
// others to be refused.
const std::string kData = zqtest::TestDataPath("replay");

std::wstring Wide(const std::string& path)
{
    return zq::misc::Utf8ToWide(path);
}

class ReplayFileTest : public ::testing::Test {
protected:
    // Each test logs into its own temporary file, so refusal messages can be searched for without
    // output from other tests.
    ReplayFileTest() { zq::diag::CLog::Instance().Open(Wide(m_Dir.File("log.zqlog"))); }
    ~ReplayFileTest() override
    {
        // Playback is a singleton that outlives the test, so it is given an empty in-memory load
        // here, before the log it may write to is closed.
        CPlayback::Instance().LoadEventsFromMemory(nullptr, 0);
        zq::diag::CLog::Instance().Close();
    }
    std::string Log()
    {
        // Flushing first makes lines the log still holds in its buffer visible in the file being
        // read.
        zq::diag::CLog::Instance().Flush();
        return zqtest::ReadFile(m_Dir.File("log.zqlog"));
    }

    zqtest::TempDir m_Dir;
};

} // namespace

// Every file in the data folder: the valid ones load, the others are refused without events, from
// disk and from memory alike.
TEST_F(ReplayFileTest, DataFilesLoadOrAreRefused)
{
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kData)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can only match at the start, which makes this a prefix test.
        const bool valid = name.rfind("valid-", 0) == 0;
        CPlayback& playback = CPlayback::Instance();
        EXPECT_EQ(playback.LoadEvents(Wide(entry.path().string())), valid) << name;
        if (!valid) {
            // A refused file leaves no events behind, unlike a file that cannot be opened at all.
            EXPECT_EQ(playback.GetEventCount(), 0u) << name;
        }
        // The fuzz target's own check, as for inputs kept from fuzzing.
        const std::string bytes = zqtest::ReadFile(entry.path().string());
        // The fuzz target's check must agree with the loader on every file, so inputs kept from
        // fuzzing are judged by the same rule.
        EXPECT_EQ(zqfuzz::CheckReplayInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), valid)
            << name;
        ++files;
    }
    // A lower bound on the file count keeps the test from passing vacuously on a nearly empty
    // folder.
    EXPECT_GE(files, 10u);
}

TEST_F(ReplayFileTest, RefusalsSayWhy)
{
    struct Case {
        const char* file;
        const char* logged;
    };
    // The sizes follow from an 8-byte header plus 16 bytes per event. Three events announce 8 + 3
    // × 16 = 56 bytes and one event 8 + 16 = 24, and neither matches the 40 bytes present.
    const Case cases[] = {
        {"invalid-short.replay", "announces 3 events (56 bytes) but has 40 bytes"},
        {"invalid-oversized.replay", "announces 1 events (24 bytes) but has 40 bytes"},
        {"invalid-huge-count.replay", "announces 4294967295 events"},
        {"invalid-header.replay", "too short for its header"},
        {"invalid-empty-file.replay", "too short for its header"},
        // A wrong record size keeps its message box, logged on the message channel.
        {"invalid-record-size.replay",
         "[message][1]: caption: Ошибка\nmessage: Невозможно загрузить файл с данными!\n Файл испорчен либо "
         "сохранен другой версией движка"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CPlayback::Instance().LoadEvents(Wide(kData + "/" + c.file))) << c.file;
        // Log() is read again in the failure message so the whole log is shown when the expected
        // line is absent.
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.file << "\n" << Log();
    }
}

TEST_F(ReplayFileTest, AFileThatCannotBeOpenedKeepsTheEventsHeld)
{
    CPlayback& playback = CPlayback::Instance();
    ASSERT_TRUE(playback.LoadEvents(Wide(kData + "/valid-all-kinds.replay")));
    EXPECT_EQ(playback.GetEventCount(), 8u);
    // A missing file is refused without touching the 8 events already loaded, whereas a readable
    // but invalid file leaves none.
    EXPECT_FALSE(playback.LoadEvents(Wide(m_Dir.File("missing"))));
    EXPECT_EQ(playback.GetEventCount(), 8u);
}

TEST(InputEvent, RecordsKeepTheirLayout)
{
    const InputEvent point = InputEvent::MakePoint(-7, 4, 0x1F, 0xFFFE, -5, 70000);
    uint8_t bytes[16];
    // Write must produce exactly the 16 bytes below, and Read must give the fields back. Modifiers
    // return as 0xF from 0x1F, and y returns as the low 16 bits of 70000 read as int16_t, so
    // values wider than their fields are cut rather than refused.
    point.Write(bytes);
    const uint8_t expected[16] = {0xF9, 0xFF, 0xFF, 0xFF, 0xF4, 0, 0xFE, 0xFF, 0xFB, 0xFF, 0x70, 0x11, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    const InputEvent back = InputEvent::Read(bytes);
    EXPECT_EQ(back.time, -7);
    EXPECT_EQ(back.GetKind(), 4u);
    EXPECT_EQ(back.GetModifiers(), 0xFu);
    EXPECT_EQ(back.GetX(), -5);
    EXPECT_EQ(back.GetY(), static_cast<int16_t>(70000 & 0xFFFF));

    const InputEvent key = InputEvent::MakeKey(3, 5, 2, 'A', 0xC01E0001u);
    key.Write(bytes);
    // A key's data keeps all 32 bits, including the high bit set in a key-up lParam.
    EXPECT_EQ(InputEvent::Read(bytes).data, 0xC01E0001u);
    EXPECT_EQ(bytes[4], 0x25);
}

TEST_F(AppTest, RecordingStampsApplicationTimeAndAppendsAcrossStarts)
{
    MakeApp();
    Frame();
    CRecord& record = CRecord::Instance();
    // Input before Start is not recorded.
    record.RecordMouseDown(Vector<int>(1, 1), 0, 0);
    EXPECT_TRUE(record.GetEvents().empty());

    record.Start();
    // Event times count from the recording start, so an event after a 30 ms frame is stamped 30.
    Frame(30.0);
    record.RecordMouseDown(Vector<int>(10, 20), 1, 3);
    // Saving while recording writes what there is and goes on recording.
    ASSERT_TRUE(record.SaveEvents(L"first"));
    EXPECT_TRUE(record.IsRecording());
    record.RecordKeyDown('K', 0, 0x1E0001);
    record.Stop();
    // After Stop, input is dropped again, so this char never appears among the events.
    record.RecordChar('k', 0, 0);

    Frame(500.0);
    // Restarting appends to the kept events while the clock starts over. The 500 ms spent stopped
    // do not count, and the wheel event is stamped 40, not 570.
    record.Start();
    Frame(40.0);
    record.RecordMouseWheel(Vector<int>(3, 4), static_cast<uint16_t>(-1), 0);

    const std::vector<InputEvent>& events = record.GetEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].time, 30);
    EXPECT_EQ(events[1].time, 30);
    EXPECT_EQ(events[2].time, 40);

    ASSERT_TRUE(CPlayback::Instance().LoadEvents(L"first"));
    EXPECT_EQ(CPlayback::Instance().GetEventCount(), 1u);
    EXPECT_EQ(zqtest::ReadFile(m_Game.File("first")).size(), 8u + 16u);
    // Saving into a folder that does not exist fails; the folders are not created.
    EXPECT_FALSE(record.SaveEvents(zq::misc::Utf8ToWide(m_Game.File("no/such/folder/replay"))));
}

TEST_F(AppTest, PlaybackDeliversEachEventAtItsRecordedTimeAndMovesThePointer)
{
    TestApplication& app = MakeApp();
    app.GetRenderer()->SetSourceResolution(1024, 768);
    app.ChangeScreenMode(false, true, 1024, 768);
    // This window origin is added when playback moves the pointer, so the events' point (100, 200)
    // becomes (200, 250).
    m_Platform.windowOrigin = Vector<int>(100, 50);
    boost::intrusive_ptr<RecordingWindow> window(new RecordingWindow(m_Events));
    app.SetMainWindow(window);
    Frame();
    const int base = zq::core::CTimeManager::Instance().GetAppTime();
    // Expected strings carry absolute application time: the offset in the file plus the time at
    // which playback was started.
    const auto at = [base](const char* what, int time) { return std::string(what) + " @" + std::to_string(base + time); };

    CPlayback& playback = CPlayback::Instance();
    ASSERT_TRUE(playback.LoadEvents(Wide(kData + "/valid-all-kinds.replay")));
    playback.Start();
    std::vector<std::string> input;
    for (int i = 0; i < 12; ++i) {
        m_Events.clear();
        // Each frame advances 10 ms, and the file's events sit at 10, 20, 40 through 90 ms. So at
        // most one event arrives per frame, and the frame reaching 30 delivers nothing.
        Frame(10.0);
        if (i == 3) {
            // Deactivation pauses time: the remaining events wait for as long as it lasts.
            m_Platform.Send(zq::platform::WM_ACTIVATEAPP, 0);
            // If paused time still counted, these 1000 ms would release every remaining event in
            // one frame. Instead the wheel event still lands at offset 50.
            Frame(1000.0);
            m_Platform.Send(zq::platform::WM_ACTIVATEAPP, 1);
        }
        for (const std::string& e : m_Events) {
            // Per-frame housekeeping events are filtered out, so only delivered input is compared.
            if (e != "update" && e != "window update" && e != "draw" && e != "mouse position" && e != "cursor kind" &&
                e != "default processing")
                input.push_back(e);
        }
    }
    EXPECT_EQ(input, (std::vector<std::string>{
                         at("move 100 200 0 0", 10),
                         at("down 100 200 0 1", 20),
                         at("up 100 200 0 1", 40),
                         at("wheel -5 7 -2 0", 50),
                         at("key down 65 1966081 0 2", 60),
                         at("char 97 1966081 0 0", 70),
                         at("key up 65 -1071775743 0 0", 80),
                         at("double 1 2 0 0", 90),
                     }));
    // Mouse events go out twice (the broadcast pass), keys once.
    EXPECT_EQ(window->broadcasts, 5);
    // Playback ends by itself after its last event.
    EXPECT_FALSE(playback.IsPlaying());
    ASSERT_EQ(m_Platform.pointerMoves.size(), 1u);
    EXPECT_EQ(m_Platform.pointerMoves[0], Vector<int>(200, 250));
}

// A handler of a played event that starts the playback over: the events of the new run come at their
// own times from the new start, not all at once in the step that was under way.
TEST_F(AppTest, APlaybackStartedOverByAHandlerPlaysFromItsNewStart)
{
    class RestartingWindow : public RecordingWindow {
    public:
        using RecordingWindow::RecordingWindow;
        bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override
        {
            // Only the first direct key-down restarts playback, so the replayed key-down of the
            // second run leaves it running and the loop can end.
            if (!broadcast && !restarted) {
                restarted = true;
                CPlayback::Instance().Start();
            }
            return RecordingWindow::OnKeyDown(key, modifiers, keyData, broadcast);
        }
        bool restarted = false;
    };
    TestApplication& app = MakeApp();
    app.GetRenderer()->SetSourceResolution(1024, 768);
    app.ChangeScreenMode(false, true, 1024, 768);
    boost::intrusive_ptr<RestartingWindow> window(new RestartingWindow(m_Events));
    app.SetMainWindow(window);
    Frame();
    CPlayback& playback = CPlayback::Instance();
    ASSERT_TRUE(playback.LoadEvents(Wide(kData + "/valid-all-kinds.replay")));
    playback.Start();
    // Each input event with the frame it came in.
    std::vector<std::pair<int, std::string>> input;
    // The loop stops once playback ends, with 20 frames as a cap if it never does.
    for (int frame = 0; frame < 20 && playback.IsPlaying(); ++frame) {
        m_Events.clear();
        Frame(10.0);
        for (const std::string& e : m_Events) {
            if (e.find('@') != std::string::npos)
                input.emplace_back(frame, e.substr(0, e.find(' ')));
        }
    }
    ASSERT_TRUE(window->restarted);
    // After the key down that started the run over, the second run's events follow one a frame, as
    // the first's did, beginning with the frame after it.
    const auto key = std::find_if(input.begin(), input.end(), [](const auto& e) { return e.second == "key"; });
    ASSERT_NE(key, input.end());
    std::vector<std::string> after;
    int last = key->first;
    for (auto e = key + 1; e != input.end(); ++e) {
        // Strictly increasing frames show that no two events of the new run were delivered in the
        // same step.
        EXPECT_GT(e->first, last) << e->second;
        last = e->first;
        after.push_back(e->second);
    }
    EXPECT_EQ(after, (std::vector<std::string>{"move", "down", "up", "wheel", "key", "char", "key", "double"}));
}

TEST_F(AppTest, RealInputIsIgnoredWhilePlaying)
{
    TestApplication& app = MakeApp();
    app.GetRenderer()->SetSourceResolution(1024, 768);
    app.ChangeScreenMode(false, true, 1024, 768);
    boost::intrusive_ptr<RecordingWindow> window(new RecordingWindow(m_Events));
    app.SetMainWindow(window);
    Frame();
    CPlayback& playback = CPlayback::Instance();
    ASSERT_TRUE(playback.LoadEvents(Wide(kData + "/valid-unknown-kind.replay")));
    playback.Start();

    const zq::platform::LParam at = zq::platform::MakeLParam(30, 40);
    m_Events.clear();
    // While playback runs, real mouse input gets only default processing and never reaches the
    // window.
    m_Platform.Send(zq::platform::WM_LBUTTONDOWN, zq::platform::MK_LBUTTON, at);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"default processing"}));

    // The unknown kind between the two known events is passed over.
    for (int i = 0; i < 3; ++i)
        Frame(10.0);
    EXPECT_FALSE(playback.IsPlaying());
    // The index stands past all three records, the skipped unknown one included.
    EXPECT_EQ(playback.GetNextIndex(), 3u);
    m_Events.clear();
    m_Platform.Send(zq::platform::WM_LBUTTONDOWN, zq::platform::MK_LBUTTON, at);
    // Once playback has ended, real input reaches the window again.
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[0].rfind("down 30 40 0 0 @", 0), 0u) << m_Events[0];
}

// Whatever reaches the widget manager's input entry points while recording (real input through the
// message handler, or direct calls) plays back from the saved file as the same calls, each at the
// first tick after its recorded time, with the modifiers held when the input happened.
TEST_F(AppTest, ARecordingPlaysBackAsTheSameCallsAtTheirTimes)
{
    using namespace zq::platform;
    TestApplication& app = MakeApp();
    app.GetRenderer()->SetSourceResolution(1024, 768);
    app.ChangeScreenMode(false, true, 1024, 768);
    boost::intrusive_ptr<RecordingWindow> window(new RecordingWindow(m_Events));
    app.SetMainWindow(window);
    Frame(10.0);
    Frame(10.0);

    const auto input = [this]() {
        std::vector<std::string> kept;
        for (const std::string& e : m_Events) {
            if (e.find(" @") != std::string::npos)
                kept.push_back(e);
        }
        m_Events.clear();
        return kept;
    };
    const auto appTime = []() { return zq::core::CTimeManager::Instance().GetAppTime(); };

    CRecord& record = CRecord::Instance();
    record.Start();
    // Recorded times count from this start, so offsets are found by subtracting it from the
    // absolute times in the captured strings.
    const int recordStart = appTime();
    m_Events.clear();
    const std::vector<std::function<void()>> steps = {
        [&] { m_Platform.Send(WM_MOUSEMOVE, 0, MakeLParam(30, 40)); },
        [&] {
            m_Platform.Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(31, 41),
                            KMOD_LSHIFT | KMOD_LALT);
        },
        [&] { m_Platform.Send(WM_LBUTTONUP, MK_SHIFT, MakeLParam(32, 42)); },
        // Negative notches and a key message's lParam with its high bit set survive the file.
        [&] { m_Platform.Send(WM_MOUSEWHEEL, MakeWParam(0, -2 * WHEEL_DELTA), MakeLParam(500, 600)); },
        [&] { m_Platform.Send(WM_KEYDOWN, 'A', 0x1E0001, KMOD_LCTRL); },
        [&] { m_Platform.Send(WM_CHAR, 'a', 0x1E0001); },
        [&] { m_Platform.Send(WM_KEYUP, 'A', static_cast<LParam>(0xC01E0001u)); },
        [&] { app.GetWidgetManager().OnDoubleClick(Vector<int>(-3, 700), 2); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Two events in one frame, then frames of uneven lengths.
        steps[i]();
        // Skipping the frame after step 4, the key-down, puts it and the char in one frame. The
        // other frames last 10, 20 or 30 ms by i % 3, so step 0 is followed by 10, step 1 by 20
        // and step 2 by 30.
        if (i != 4)
            Frame(10.0 * static_cast<double>(1 + i % 3));
    }
    record.Stop();
    const std::vector<std::string> recorded = input();
    ASSERT_EQ(recorded.size(), steps.size());
    // These two steps pass a keyboard state along with the message, and the recorded modifier
    // values must reflect it.
    EXPECT_EQ(recorded[1].rfind("down 31 41 0 5 @", 0), 0u) << recorded[1];
    EXPECT_EQ(recorded[4].rfind("key down 65 1966081 0 2 @", 0), 0u) << recorded[4];
    ASSERT_TRUE(record.SaveEvents(L"replay"));

    // These frames move application time on, so playback times cannot coincide with the recorded
    // ones by chance.
    for (int i = 0; i < 5; ++i)
        Frame(10.0);
    CPlayback& playback = CPlayback::Instance();
    ASSERT_TRUE(playback.LoadEvents(L"replay"));
    playback.Start();
    const int playStart = appTime();
    for (int i = 0; i < 100 && playback.IsPlaying(); ++i)
        Frame(10.0);
    EXPECT_FALSE(playback.IsPlaying());

    std::vector<std::string> expected;
    for (const std::string& e : recorded) {
        const std::size_t at = e.find(" @");
        const int time = std::stoi(e.substr(at + 2)) - recordStart;
        // The expected time is the playback start plus the recorded offset plus 10 ms, one frame
        // of this loop, because each event is delivered at the first tick after its due time.
        expected.push_back(e.substr(0, at + 2) + std::to_string(playStart + time + 10));
    }
    EXPECT_EQ(input(), expected);
}
