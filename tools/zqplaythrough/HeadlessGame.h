#pragma once

#include <functional>
#include <string>

namespace tavo {
class CApp;
}

namespace zq::tools {

// tavo through its real entry, without a display or a sound card: frames of 20 ms on a fake clock,
// run as fast as they go, so that one run is like the next. A hook sees every frame after the
// game's update; the run ends when the game closes itself or after a number of frames. Input
// playback and recording are the engine's own, so that what the game does is what it does for a
// player.
class CHeadlessGame {
public:
    static constexpr int kFrameMs = 20;

    // The hook: the application and the frame's number, counted from 1.
    using FrameHook = std::function<void(tavo::CApp& app, int frame)>;

    // gameFolder is the working folder (game.xml, game.pack, properties, scripts); the saves and
    // the log go under dataFolder, which stands in for the user's data folder.
    CHeadlessGame(std::string gameFolder, std::string dataFolder);

    // Runs the program to its end: true when the game closed itself within maxFrames.
    bool Run(int maxFrames, const FrameHook& hook, const std::string& commandLine = "");

    int GetFrames() const { return m_Frames; }
    // Where the last run kept its saves, and its log file.
    const std::string& GetSavesFolder() const { return m_SavesFolder; }
    const std::string& GetLogPath() const { return m_LogPath; }

    // Whether the loading window has called the scripts' "Run": the game is the scripts' from then on.
    static bool IsGameRunning(tavo::CApp& app);

    // Ctrl+Alt+P as the player presses it, through the window's event queue: the application loads
    // "replay" from the working folder and plays it (or stops a playback that runs). A quick press:
    // the keys are let go before the application handles it.
    static void PressPlaybackKey(tavo::CApp& app);
    // The window's close button as the player presses it, through the window's event queue.
    static void CloseWindow(tavo::CApp& app);

private:
    class Entry;
    class Game;

    void OnFrame(tavo::CApp& app);

    std::string m_GameFolder;
    std::string m_DataFolder;
    const FrameHook* m_Hook = nullptr;
    int m_Frames = 0;
    int m_MaxFrames = 0;
    bool m_Closed = false;
    // The run's own stop at the frame limit, which is no close by the game.
    bool m_Stopping = false;
    std::string m_SavesFolder;
    std::string m_LogPath;
};

} // namespace zq::tools
