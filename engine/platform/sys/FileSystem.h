#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zq::platform {

// Files and folders. Paths are UTF-8; a '\' in a path is read as '/', since game data may write
// '\' as the separator.

// The path as the system is given it. Every function of this layer that takes a path reads it so,
// that of a file, a folder, a stamp, an atomic save, a log or the single-instance folder alike: one
// spelling names one file for every reader and writer.
std::string NativePath(const std::string& path);

// Whether the path may be handed to the system. The system reads a path only up to its first NUL
// character, so one holding a NUL would name another file: it is refused with a log line naming it,
// and errno EINVAL. Every function of this layer that takes a path asks this first.
bool AcceptPath(const std::string& path);

// True when anything (file, folder, ...) exists at the path.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// A regular file holding at least one byte: what MappedFile can map.
bool IsNonEmptyFile(const std::string& path);

// 0 when the path exists with the access asked for, else -1. The modes are those of the C runtime
// the data was written for: 0 existence, 2 write, 4 read, 6 read and write; other bits are refused.
int AccessPath(const std::string& path, int mode);

// Reads the whole regular file at the path into bytes. False for anything else, with what stood in
// the way in reason when asked: the system's text for a file that cannot be opened or read, "is a
// folder", or "not a regular file" for a FIFO, socket or device, which is opened without blocking
// and refused, so that one at a file's name cannot hang the reader.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* reason = nullptr);
// fopen, with the runtime's text flag 't' dropped (text and binary are the same here), that opens
// regular files only: a folder, a FIFO or a device at the path is refused (errno EISDIR for a
// folder, EINVAL or ENXIO otherwise), and a FIFO without its other end never makes it wait.
std::FILE* OpenFile(const std::string& path, const std::string& mode);

// A file in a folder other users may write to (the temporary folder), created or emptied for
// writing, readable by the user only when new. A symbolic link at the path is refused, so that a
// link planted there cannot send the write elsewhere. Null on failure.
std::FILE* CreateFileNoFollow(const std::string& path);

// Creates the folder and every missing parent, readable and writable by the user only (0700).
// True only when the folder itself was created: false when it already existed or on failure.
bool CreateFolderTree(const std::string& path);

// Takes the access of group and others away from a folder of the user's own, as one made before, or
// by hand, may have looser bits; the owner's bits stay as they are (a folder the user made read-only
// stays read-only). A symbolic link or a folder owned by someone else is left as it is. True when the
// folder is ours and private afterwards.
bool MakeFolderPrivate(const std::string& path);

// Gives what is at from (a file of anyone's, a folder) the name to, within one file system, unless
// something is at to already; false with errno otherwise (EEXIST when the name is taken). Needs no
// access to the file itself, only to the folders.
bool RenameNoReplace(const std::string& from, const std::string& to);

struct FolderEntry {
    std::string name;
    bool isDirectory = false;
};
// Every entry of the folder, "." and ".." included, sorted by name in byte order (listings do not
// depend on the file system's order). Symbolic links count as what they point to.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

bool GetWorkingFolder(std::string& path);
bool SetWorkingFolder(const std::string& path);
// The folder of the running program's file, without a '/' at the end; false when it is unknown.
bool GetExecutableFolder(std::string& path);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share
// (the home folder from the user database when HOME is unset). Empty when neither is known.
std::string UserDataFolder();

// The temporary folder: $TMPDIR when it is an absolute path, else /tmp; no '/' at the end.
std::string TempFolder();

} // namespace zq::platform
