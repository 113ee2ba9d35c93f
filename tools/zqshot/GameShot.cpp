/*
 * Runs the game's own program entry on a game folder, headless, and reports whether it reached
 * "Run", how long that took, and optionally one frame's pixels. CShotEntry switches to the folder
 * and builds a CShotApp, handing it the entry's fake clock, start times and the caller's Result.
 * Each frame CShotApp moves the clock, detects "Run", counts frames after it and decides when to
 * stop. On the frame before stopping it sets a flag so that its Draw reads the back buffer. Run
 * restores the previous working folder once the game has ended.
 */
#include "tools/zqshot/GameShot.h"

#include "game/App.h"
#include "game/LoadWindow.h"
#include "game/ProgramEntry.h"
#include "tools/zqshot/SampleHall.h"

#include "engine/core/GamePack.h"
#include "engine/graphics/Renderer.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/StopSignals.h"

#include <chrono>
#include <ctime>
#include <memory>

namespace zq::tools {

namespace {

using Clock = std::chrono::steady_clock;

// Frames as fast as they come: no frame limiter.
class CShotSteps : public tavo::CAppSteps {
public:
    // Left empty so frames run back to back, which lets the 20-unit fake clock steps replace real
    // waiting.
    void LimitFPS(core::CApplication&, unsigned) override {}
};

class CShotApp : public tavo::CApp {
public:
    CShotApp(platform::FakeClock& clock, int framesAfterRun, CGameShot::Result& result, Clock::time_point start,
             std::clock_t startCpu)
        : CApp(std::make_unique<CShotSteps>()), m_Clock(clock), m_FramesAfterRun(framesAfterRun), m_Result(result),
          m_Start(start), m_StartCpu(startCpu)
    {
    }

    void Update() override
    {
        CApp::Update();
        // The clock starts at 1000.0 in CShotEntry and gains 20 every frame, whatever the real
        // frame time.
        m_Clock.Advance(20);
        if (!m_Result.ran) {
            // The loading window says when it has started the game; scripts may replace it at once.
            const auto* loading = dynamic_cast<const tavo::CLoadWindow*>(GetMainWindow().get());
            // Either the loading window reports it has started the game, or some other main window
            // has already replaced it.
            if ((loading && loading->IsStarted()) || (GetMainWindow() && !loading)) {
                m_Result.ran = true;
                // The start points are taken when CShotEntry is built, before WinMain, so both
                // spans include the whole start-up.
                m_Result.startSeconds = std::chrono::duration<double>(Clock::now() - m_Start).count();
                m_Result.startCpuSeconds = double(std::clock() - m_StartCpu) / CLOCKS_PER_SEC;
            }
        } else {
            ++m_After;
        }
        // A tool stopped by Ctrl-C or SIGTERM (noted, see platform::CStopSignals) ends its game here.
        if ((m_Result.ran && m_After >= m_FramesAfterRun) || ++m_Frames > kFrameLimit ||
            platform::CStopSignals::Noted() != 0)
            Stop();
        // Capture happens on the frame before the stop, e.g. with 1, the "Run" frame is read and
        // the next frame stops; 0 stops at once and reads nothing.
        m_Capture = m_Result.ran && m_FramesAfterRun > 0 && m_After + 1 == m_FramesAfterRun;
    }

    void Draw(graphics::CRenderer& renderer) override
    {
        CApp::Draw(renderer);
        if (m_Capture) {
            renderer.Flush();
            // A failed read leaves pixels empty, which the caller reads as "not read".
            if (!ReadFrame(kDesignWidth, kDesignHeight, m_Result.pixels))
                m_Result.pixels.clear();
        }
    }

private:
    // The slideshow and the load end long before this; a game that never runs stops here.
    static constexpr int kFrameLimit = 3000;

    platform::FakeClock& m_Clock;
    int m_FramesAfterRun;
    CGameShot::Result& m_Result;
    Clock::time_point m_Start;
    std::clock_t m_StartCpu;
    int m_Frames = 0;
    int m_After = 0;
    bool m_Capture = false;
};

class CShotEntry : public tavo::CEntrySteps {
public:
    CShotEntry(std::string folder, int framesAfterRun, CGameShot::Result& result)
        : m_Folder(std::move(folder)), m_FramesAfterRun(framesAfterRun), m_Result(result)
    {
    }

    void EnterExecutableFolder() override
    {
        platform::SetWorkingFolder(m_Folder);
        core::CGamePack::Reopen(m_Folder);
    }
    std::unique_ptr<tavo::CApp> CreateApp() override
    {
        // The app borrows the entry's clock and the caller's Result, so both must outlive it.
        return std::make_unique<CShotApp>(m_Clock, m_FramesAfterRun, m_Result, m_Start, m_StartCpu);
    }

private:
    std::string m_Folder;
    int m_FramesAfterRun;
    CGameShot::Result& m_Result;
    // Game time starts at 1000.0 rather than zero.
    platform::FakeClock m_Clock{1000.0};
    Clock::time_point m_Start = Clock::now();
    std::clock_t m_StartCpu = std::clock();
};

} // namespace

CGameShot::Result CGameShot::Run(const std::string& folder, int framesAfterRun)
{
    Result result;
    std::string previous;
    platform::GetWorkingFolder(previous);
    {
        // The braces end the entry, and with it the clock the app referred to, before the working
        // folder is restored.
        CShotEntry entry(folder, framesAfterRun, result);
        tavo::WinMain("", entry);
    }
    platform::SetWorkingFolder(previous);
    return result;
}

} // namespace zq::tools
