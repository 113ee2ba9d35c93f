#include "engine/core/ChangedFiles.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"

#include <cinttypes>

namespace zq::core {

namespace {

const char kChannel[] = "gamepack";

} // namespace

CChangedFiles& CChangedFiles::Instance()
{
    static CChangedFiles files;
    return files;
}

void CChangedFiles::Watch(const std::string& path)
{
    Forget();
    m_Path = path;
    // Looked at where it was opened, whatever folder the program (a script) is in by then.
    m_WhereOpened = path;
    std::string folder;
    if (!path.empty() && path[0] != '/' && path[0] != '\\' && platform::GetWorkingFolder(folder))
        m_WhereOpened = folder + "/" + path;
    m_Watched = platform::GetFileStamp(m_WhereOpened, m_Opened);
    m_Last = m_Opened;
    m_LastPresent = m_Watched;
}

void CChangedFiles::Forget()
{
    m_Path.clear();
    m_WhereOpened.clear();
    m_Opened = m_Last = platform::FileStamp();
    m_Watched = m_LastPresent = m_HasLooked = false;
    m_LastLook = 0.0;
    m_Noted = m_CutShort = false;
    m_Untold.clear();
}

void CChangedFiles::Look(double nowMs, const std::string& cutShort)
{
    if (!cutShort.empty())
        Note(cutShort, true);
    // A stat a frame would cost little, but nothing needs it sooner.
    if (m_HasLooked && nowMs - m_LastLook < kLookMs && nowMs >= m_LastLook)
        return;
    m_HasLooked = true;
    m_LastLook = nowMs;
    LookAtPack();
}

void CChangedFiles::LookAtPack()
{
    if (!m_Watched)
        return;
    platform::FileStamp now;
    const bool present = platform::GetFileStamp(m_WhereOpened, now);
    if (present == m_LastPresent && (!present || now == m_Last))
        return;
    diag::CLog& log = diag::CLog::Instance();
    if (!present) {
        log.Print(kChannel, diag::LogError,
                  "%s is gone from disk while the game runs: the game plays on with what it has read", m_Path.c_str());
    } else {
        log.Print(kChannel, diag::LogError,
                  "%s changed on disk while the game runs (%" PRIu64 " bytes, now %" PRIu64
                  "): the game plays on with what it has read; what it reads from it now may be missing or not match",
                  m_Path.c_str(), m_LastPresent ? m_Last.size : uint64_t(0), now.size);
    }
    m_Last = present ? now : platform::FileStamp();
    m_LastPresent = present;
    // Only the file the game mapped, grown shorter, lost bytes: one removed, or another renamed over
    // it, leaves the mapped one whole under its old inode.
    const bool cut = present && now.device == m_Opened.device && now.inode == m_Opened.inode &&
                     now.size < m_Opened.size;
    Note(m_Path, cut);
}

void CChangedFiles::Note(const std::string& path, bool cutShort)
{
    if (m_Noted)
        return;
    m_Noted = true;
    m_Untold = path;
    m_CutShort = cutShort;
}

std::wstring CChangedFiles::TakeUntold()
{
    std::wstring path = misc::Utf8ToWide(m_Untold);
    m_Untold.clear();
    return path;
}

} // namespace zq::core
