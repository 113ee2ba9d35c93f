#pragma once

#include "engine/platform/sys/Event.h"
#include "engine/platform/sys/FileStamp.h"
#include "engine/platform/sys/Thread.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace zq::misc {

// Switches new watches off for the whole process (the program starts with watching off; the font
// viewer switches it on). Watches already made keep running.
void SetFileWatchingDisabled(bool disabled);
bool IsFileWatchingDisabled();

// Notices that watched files were rewritten on disk, for hot reload. A file counts as rewritten when
// its modification time changes or its path comes to name another file (a save by rename), so both
// in-place writes and atomic replacements are seen. A threaded watcher polls each file on a thread
// of its own; an unthreaded one polls inside IsFilesChanged. Every operation is for the main thread.
class CFileWatcher {
public:
    // One watched file as the watcher reports it: a copy, taken when asked.
    struct WatchEntry {
        std::wstring path;
        bool running = false;
        bool stop = false;
        bool changed = false;
    };
    using WatchList = std::vector<WatchEntry>;

    static constexpr uint32_t kThreadPollMs = 1000;

    // period: ms after a watch begins before an unthreaded watcher checks the file. Poll threads
    // look once per threadPollMs, which only tests shorten.
    CFileWatcher(bool threaded, int period, uint32_t threadPollMs = kThreadPollMs);
    // Stops every poll thread and waits for them.
    ~CFileWatcher();
    CFileWatcher(const CFileWatcher&) = delete;
    CFileWatcher& operator=(const CFileWatcher&) = delete;

    // False while watching is disabled, or (unthreaded) when the file does not exist; true when the
    // path is watched already. initiallyChanged marks the new entry changed at once.
    bool WatchFile(const std::wstring& path, bool initiallyChanged);
    // Asks every poll thread to end. Without wait a threaded watcher returns at once and keeps the
    // entries until a later waiting call; otherwise every entry is removed once its thread ended.
    void ClearWatches(bool wait);
    bool IsFilesChanged();
    // The entries marked changed, in the order they were watched.
    WatchList GetChangedFiles() const;
    void ResetChanges();

private:
    struct Watch {
        std::wstring path;
        std::atomic<bool> running{false};
        std::atomic<bool> stop{false};
        std::atomic<bool> changed{false};
        // Wakes the poll thread early when it is told to stop.
        platform::Event wake;
        platform::Thread thread;
        // Whether the file existed when watched and its stamp then (the poll thread's baseline);
        // unthreaded mode also keeps when, and moves the stamp on as it sees changes.
        bool hasFile = false;
        platform::FileStamp stamp;
        uint32_t startTick = 0;
    };

    static void Poll(Watch* watch, uint32_t pollMs);
    static void StopWatch(Watch& watch);

    // Entries never move while listed: poll threads hold them.
    std::list<std::unique_ptr<Watch>> m_Watches;
    bool m_Threaded;
    int m_Period;
    uint32_t m_ThreadPollMs;
};

} // namespace zq::misc
