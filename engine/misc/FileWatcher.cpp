#include "engine/misc/FileWatcher.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"

#include <algorithm>

namespace zq::misc {

namespace {

std::atomic<bool> g_WatchingDisabled{false};

// Data paths may use '\' as the separator.
bool ReadStamp(const std::wstring& path, platform::FileStamp& stamp)
{
    std::string local = WideToUtf8(path);
    std::replace(local.begin(), local.end(), '\\', '/');
    return platform::GetFileStamp(local, stamp);
}

} // namespace

void SetFileWatchingDisabled(bool disabled)
{
    g_WatchingDisabled.store(disabled);
}

bool IsFileWatchingDisabled()
{
    return g_WatchingDisabled.load();
}

CFileWatcher::CFileWatcher(bool threaded, int period, uint32_t threadPollMs)
    : m_Threaded(threaded), m_Period(period), m_ThreadPollMs(threadPollMs)
{
}

CFileWatcher::~CFileWatcher()
{
    ClearWatches(true);
}

bool CFileWatcher::WatchFile(const std::wstring& path, bool initiallyChanged)
{
    if (IsFileWatchingDisabled())
        return false;
    for (auto it = m_Watches.begin(); it != m_Watches.end(); ++it) {
        if ((*it)->path != path)
            continue;
        if (!(*it)->stop.load())
            return true;
        // A watch told to stop no longer looks at the file: replace it, or the path would stay
        // unwatched while the watcher claims it is watched.
        StopWatch(**it);
        m_Watches.erase(it);
        break;
    }

    m_Watches.push_back(std::make_unique<Watch>());
    Watch& watch = *m_Watches.back();
    watch.path = path;
    watch.changed.store(initiallyChanged);

    // The first stamp is taken here rather than by the poll thread, so a save made right after this
    // call is a change however late the thread gets to run.
    watch.hasFile = ReadStamp(path, watch.stamp);
    if (m_Threaded) {
        // Marked running before the thread exists, so a clear right after this cannot free the
        // entry under a thread that is still starting.
        watch.running.store(true);
        const uint32_t pollMs = m_ThreadPollMs;
        if (!watch.thread.Start([&watch, pollMs] { Poll(&watch, pollMs); })) {
            watch.running.store(false);
            diag::CLog::Instance().PrintW("core", diag::LogWarning,
                                          L"File watch thread could not be started for %ls", path.c_str());
        }
        return true;
    }

    if (!watch.hasFile)
        return false;
    watch.startTick = platform::Clock::TickCount();
    return true;
}

void CFileWatcher::Poll(Watch* watch, uint32_t pollMs)
{
    platform::FileStamp baseline = watch->stamp;
    if (watch->hasFile) {
        while (!watch->stop.load()) {
            watch->wake.WaitFor(pollMs);
            if (watch->stop.load())
                break;
            platform::FileStamp now;
            // A file briefly missing (deleted before being written anew) is not a change yet; the
            // new file is, once it is there.
            if (ReadStamp(watch->path, now) && now != baseline) {
                baseline = now;
                watch->changed.store(true);
            }
        }
    }
    watch->running.store(false);
}

void CFileWatcher::StopWatch(Watch& watch)
{
    watch.stop.store(true);
    watch.wake.Set();
    watch.thread.Join();
}

void CFileWatcher::ClearWatches(bool wait)
{
    for (auto& watch : m_Watches) {
        watch->stop.store(true);
        watch->wake.Set();
    }
    if (!wait && m_Threaded)
        return;
    // Poll threads wake at once when told to stop, so waiting for them is short.
    for (auto& watch : m_Watches)
        StopWatch(*watch);
    m_Watches.clear();
}

bool CFileWatcher::IsFilesChanged()
{
    if (!m_Threaded) {
        const uint32_t now = platform::Clock::TickCount();
        for (auto& watch : m_Watches) {
            if (!watch->hasFile || watch->changed.load())
                continue;
            if (static_cast<int64_t>(now - watch->startTick) <= static_cast<int64_t>(m_Period))
                continue;
            platform::FileStamp stamp;
            if (ReadStamp(watch->path, stamp) && stamp != watch->stamp) {
                watch->stamp = stamp;
                watch->changed.store(true);
            }
        }
    }
    return std::any_of(m_Watches.begin(), m_Watches.end(),
                       [](const std::unique_ptr<Watch>& watch) { return watch->changed.load(); });
}

CFileWatcher::WatchList CFileWatcher::GetChangedFiles() const
{
    WatchList list;
    for (const auto& watch : m_Watches) {
        if (watch->changed.load())
            list.push_back({watch->path, watch->running.load(), watch->stop.load(), true});
    }
    return list;
}

void CFileWatcher::ResetChanges()
{
    for (auto& watch : m_Watches)
        watch->changed.store(false);
}

} // namespace zq::misc
