#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zq::platform {

// Replaces a file so that a crash, a kill, a power cut or a full disk never leaves it half written:
// the bytes go to a new file in the same folder, every write is checked, the file is flushed to the
// disk, renamed over the target and the folder is flushed too, so that the rename itself is on the
// disk. Until Commit succeeds the target keeps its old content; a failed or abandoned file removes
// its temporary file, and temporary files that a killed writer left beside the target are removed
// when the target is next opened.
class AtomicFile {
public:
    // Who may read the file. Shared: a new file gets 0666 less the umask and a replaced one keeps
    // the old one's permission bits. OwnerOnly: the file is 0600 whatever the umask or the old file
    // (on a file system without permissions, what the mount gives: see MakeOwnerOnly).
    enum Access { Shared, OwnerOnly };

    // The system calls that touch the disk, replaceable as a whole so that tests can make any step
    // fail as a full or failing disk would. They answer as the system calls do (-1 and errno).
    struct Calls {
        int (*Open)(const char* path, int flags, mode_t mode);
        ssize_t (*Write)(int fd, const void* data, size_t size);
        int (*SyncFile)(int fd);
        int (*Rename)(const char* from, const char* to);
        int (*SyncFolder)(int fd);
        // The second name CommitRevertibly gives the old file.
        int (*Link)(const char* from, const char* to);
        // The permission bits a file is given (MakeOwnerOnly, and a replaced file's bits).
        int (*ChangeMode)(int fd, mode_t mode);
    };
    static Calls SystemCalls();
    static void SetCallsForTest(const Calls& calls);

    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target (UTF-8 path), under a name nobody can guess,
    // after removing the target's stale temporary files (each one logged). False when it cannot be
    // created.
    bool Open(const std::string& path, Access access = Shared);
    // Appends all the bytes, or fails (and stays failed).
    bool Write(const void* data, size_t size);
    // Syncs and closes the temporary file, renames it over the target and syncs the folder. True
    // once the target holds the new content, false (the old content kept) when a step up to the
    // rename fails. A folder that cannot be synced after the rename (one the user may write to but
    // not read, or a failing disk) leaves the save done but not yet durable: true, with IsSynced
    // false and the reason in GetError.
    bool Commit();
    // Drops the temporary file; the target is untouched.
    void Abort();

    // As Commit, but what the target held stays aside (a hard link under one of the target's
    // temporary names, which the next Open of the target removes should the writer be killed) until
    // Revert puts it back or DropOld drops it: a writer of several files can take its commits back.
    // False, the target untouched, when the old file cannot be kept or the commit fails. On a file
    // system that has no hard links (FAT and exFAT, some network and FUSE mounts: the link is refused
    // with EOPNOTSUPP or ENOSYS, or with EPERM that a link of the new file meets too, whoever owns
    // the old one) the old file cannot be kept: the commit is a plain one, and only a new file that
    // replaced none can be taken back.
    bool CommitRevertibly();
    // After CommitRevertibly: the target as it was before, the old file back or no file when there
    // was none, and the folder synced. False, with the errno in GetError, when it cannot be; the
    // target then keeps the new content (after a commit that could not keep the old file, GetError
    // is the link's refusal).
    bool Revert();
    // After CommitRevertibly or RemoveRevertibly: the old file goes and the commit or the removal
    // stands. Also done on destruction.
    void DropOld();
    // Removes the target (UTF-8 path) so that Revert can put it back: it is renamed to one of its
    // temporary names (which the next Open of the target removes should the writer be killed), and the
    // folder synced. True when nothing is at the name any more, also when nothing was (Revert then has
    // nothing to put back); false, with the errno, when the name stays.
    bool RemoveRevertibly(const std::string& path);

    // Removes the target (UTF-8 path) as durably as Commit replaces it: the name is unlinked and
    // the folder synced. True when nothing is at the name any more, also when nothing was; then
    // IsSynced and GetError tell about the folder's sync as after Commit. False, with the errno,
    // when the name stays (EISDIR for a folder there, which is never removed). removed (when given)
    // tells whether a file went.
    bool Remove(const std::string& path, bool* removed = nullptr);
    // Removes the temporary files that writers of the targets (UTF-8 paths) left when they were
    // killed before their rename, as Open does for its own target: only this user's regular files
    // under the names this class gives them, whose writer holds them no more. What else lies at
    // such a name (a live writer's file, a folder, a link, another user's file) stays and is no
    // failure. Each folder that lost a file is synced; IsSynced and GetError then tell as after
    // Remove. False, with the errno, when a folder cannot be looked through or a file of a dead
    // writer stays. The paths of the files that went are added to removed, when given.
    bool RemoveTemporaries(const std::vector<std::string>& paths, std::vector<std::string>* removed = nullptr);

    // Replaces the file (UTF-8 path) with the bytes in one go: Open, Write, Commit. 0 once the file
    // holds them, else the errno of the failure, the old file kept as it was. For every writer of
    // one whole file, so that a full disk or a kill never leaves one cut.
    static int WriteWhole(const std::string& path, const void* data, size_t size, Access access = Shared);

    // errno of the first failure, 0 when none.
    int GetError() const { return m_Error; }
    // True after a commit whose folder sync succeeded too; false after one whose sync failed: the
    // target holds the complete new content, which a power cut may still turn back into the old one.
    bool IsSynced() const { return m_Synced; }

    // Whether a name in the target's folder is one this class gives its temporary files for the
    // target (its file name, without folder).
    static bool IsTemporaryName(const std::string& targetName, const std::string& name);

    // Makes an open file (at the UTF-8 path) readable and writable by its owner alone, 0600 whatever
    // the umask took away or an older file had. Where its file system keeps no permissions to set
    // (FAT and exFAT, some FUSE mounts) the folder's access, which the mount decides, is all that
    // guards the file: that is no failure, and withoutModes says so. Such a file system is told by
    // the refusal: ENOSYS, EOPNOTSUPP or ENOTSUP; EPERM for a file the caller has just made (made:
    // created 0600, it is no looser than asked wherever bits are kept), or for an older file when a
    // file made beside it is refused too. EPERM for an older file alone (another user's, on a file
    // system with owners) and any other error are failures: false, with errno.
    static bool MakeOwnerOnly(int fd, const std::string& path, bool made, bool& withoutModes);
    // Says in the log, the first time in the process, that a file (UTF-8 path) is kept without
    // permissions, so that no such save goes unsaid.
    static void LogWithoutModes(const std::string& path);

private:
    // Leaves what the object did before and takes the path: false (the error set) for a path the
    // system refuses.
    bool Begin(const std::string& path);
    bool Failed(int error);

    std::string m_Path;
    std::string m_TempPath;
    // After CommitRevertibly: the old file's temporary name (empty when there was none).
    bool m_Revertible = false;
    std::string m_OldPath;
    // After CommitRevertibly over a file that could not be kept aside: why (errno), else 0.
    int m_NotKept = 0;
    // After RemoveRevertibly: no new file stands at the target, so a Revert without an old file has
    // nothing to do.
    bool m_Removing = false;
    int m_Fd = -1;
    int m_Error = 0;
    bool m_Synced = false;
};

} // namespace zq::platform
