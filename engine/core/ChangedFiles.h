#pragma once

#include "engine/platform/sys/FileStamp.h"

#include <cstdint>
#include <string>

namespace zq::core {

// The files the game reads in place changing on disk under it: game.pack no longer the file it
// opened (rewritten in place, another copied or renamed over it, cut short or removed: its size, time
// or inode moved on), or any mapped file cut short (a read of what it lost). The game plays on with
// what it has read, but what it reads from now on may be missing or not match: each change is logged
// once with the file's name, and the first is kept until the game takes it to tell its player. The
// message loop looks (Look); main thread only.
class CChangedFiles {
public:
    // How often the pack's stamp is read, in ms of the clock: a change is told within this.
    static constexpr double kLookMs = 500.0;

    static CChangedFiles& Instance();

    // The pack as it is on disk now is the one read from here on (the pack calls it as it opens
    // the file). Forgets what was found and not yet taken.
    void Watch(const std::string& path);
    // No pack is read any more.
    void Forget();

    // The message loop's look at the time now: a mapped file found cut short since the last look
    // (its path, as MappedFile::LogCutShort answers it, which logged it), and at most once every
    // kLookMs the pack's stamp.
    void Look(double nowMs, const std::string& cutShort);

    // The path of the file found changed, once; empty when nothing (more) is to be told.
    std::wstring TakeUntold();
    // Whether the change found first lost bytes of what the game reads (the file it mapped cut
    // short), so that they read as zeros, as against other bytes.
    bool WasCutShort() const { return m_CutShort; }

    CChangedFiles(const CChangedFiles&) = delete;
    CChangedFiles& operator=(const CChangedFiles&) = delete;

private:
    CChangedFiles() = default;

    void LookAtPack();
    void Note(const std::string& path, bool cutShort);

    // The path as the pack named it (for the log and the player), and made absolute.
    std::string m_Path;
    std::string m_WhereOpened;
    // The file as it was opened, which the game reads, and as the last look found it.
    platform::FileStamp m_Opened;
    platform::FileStamp m_Last;
    bool m_Watched = false;
    bool m_LastPresent = false;
    bool m_HasLooked = false;
    double m_LastLook = 0.0;
    // Found, and not yet taken: at most one change is told.
    bool m_Noted = false;
    std::string m_Untold;
    bool m_CutShort = false;
};

} // namespace zq::core
