#pragma once

#include <cstddef>
#include <string>

namespace zq::platform {

// One running copy per product. The first copy holds a lock file named after the product and
// listens on a local socket beside it; a later copy finds the lock taken, connects to the socket to
// ask the first copy to come to the front, and reports that another instance runs.
//
// The files live in the user's runtime folder ($XDG_RUNTIME_DIR), or in a folder of the temporary
// folder that only the user may enter. Main thread only.
class CSingleInstance
{
public:
    enum Result
    {
        Acquired,        // this is the first copy; it holds the guard
        AnotherInstance, // another copy holds the guard and has been asked to come to the front
        Unavailable,     // no guard could be made (logged); the caller decides whether to run
    };

    // An empty folder means the default one; tests pass their own.
    explicit CSingleInstance(std::string folder = std::string());
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the guard for the product (an empty name gives Unavailable). A guard already held is
    // released first.
    Result Acquire(const std::wstring& product);

    // True when another copy has asked this one to come to the front since the last call.
    // Never blocks; meant to be polled from the message pump.
    bool PollBringToFront();

    // Gives the guard up: the socket and the lock file are removed.
    void Release();
    bool IsHeld() const { return m_LockFd >= 0; }

    // The product name as it goes into file and socket names: letters, digits, '.', '_' and '-'
    // kept, every other character made '_'. A name that had to be changed or shortened gets a hash
    // of the original appended, so that two products with different non-Latin names stay apart.
    // At most kMaxNameLength bytes.
    static std::string SanitizeName(const std::wstring& product);
    static constexpr std::size_t kMaxNameLength = 64;

    // The folder the guard's files go in by default; empty (logged) when no safe folder exists.
    static std::string DefaultFolder();

private:
    bool Listen();
    void AskToComeToFront() const;

    std::string m_Folder;
    std::string m_LockPath;
    std::string m_SocketPath;
    int m_LockFd = -1;
    int m_ListenFd = -1;
};

// Holds a folder for this copy while it lives. The guard above keeps one copy per runtime folder,
// so a copy started in another session (its own $XDG_RUNTIME_DIR, or none) or on another machine
// sharing the home folder runs beside the first; on one data folder the two would write over each
// other's saves and log. A lock on the folder itself is seen by both, and one on a file in it
// (kLockFileName, made when missing) where the folder cannot be read. In a folder the game may write
// into, what was put at the file's name and cannot be locked (another user's file, a symbolic link,
// a FIFO) is replaced by a lock file of this copy's. Main thread only.
class CFolderHold
{
public:
    enum Result
    {
        Held,          // this copy holds the folder
        HeldElsewhere, // another copy holds it
        Unavailable,   // the folder cannot be locked (logged); the caller decides whether to run
    };

    CFolderHold() = default;
    ~CFolderHold();
    CFolderHold(const CFolderHold&) = delete;
    CFolderHold& operator=(const CFolderHold&) = delete;

    // A folder already held is let go of first.
    Result Hold(const std::string& folder);
    void Release();
    // Why the last Hold answered Unavailable (the system's reason), for the player.
    const std::string& GetError() const { return m_Error; }

    static constexpr const char* kLockFileName = "zq.lock";

private:
    int m_FolderFd = -1;
    int m_FileFd = -1;
    std::string m_Error;
};

} // namespace zq::platform
