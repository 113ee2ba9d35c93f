#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace zq::platform {

// Replaces a file so that a crash or a full disk never leaves it half written: the bytes go to a new
// file in the same folder, every write is checked, the file is flushed to the disk and then renamed
// over the target. Until Commit succeeds the target keeps its old content; a failed or abandoned
// file removes its temporary file. A replaced file keeps the old one's permission bits; a new one
// gets 0666 less the umask.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target (UTF-8 path). False when it cannot be created.
    bool Open(const std::string& path);
    // Appends all the bytes, or fails (and stays failed).
    bool Write(const void* data, size_t size);
    // Syncs and closes the temporary file and renames it over the target. The folder is synced too,
    // as far as its file system allows, so that the rename itself is on the disk.
    bool Commit();
    // Drops the temporary file; the target is untouched.
    void Abort();

    // errno of the first failure, 0 when none.
    int GetError() const { return m_Error; }

    // Test seam standing in for write(2), so that tests can simulate a full disk; null restores it.
    using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
    static void SetWriteFunctionForTest(WriteFunction function);

private:
    bool Failed(int error);

    std::string m_Path;
    std::string m_TempPath;
    int m_Fd = -1;
    int m_Error = 0;
};

} // namespace zq::platform
