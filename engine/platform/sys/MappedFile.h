#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::platform {

// A whole file mapped read-only into memory. The descriptor is closed as soon as the view exists:
// the mapping keeps the file's data reachable on its own. A file cut short on disk while mapped ends
// the program at a read of what it lost (SIGBUS), unless the program outlives such files.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the regular file at the path (UTF-8; '\' is read as '/'). False for a missing, unreadable
    // or empty file and for anything that is not a regular file; the object then stays closed and
    // errno says why (EISDIR for a folder, ENODEV for another kind of file, ENODATA for an empty one).
    bool Open(const std::string& path);
    void Close();

    const uint8_t* Data() const { return m_Data; }
    std::size_t Size() const { return m_Size; }
    bool IsOpen() const { return m_Data != nullptr; }

    // From now on, for the whole process, what a mapped file lost when cut short on disk reads as
    // zeros, as a damaged file would, instead of ending the process; any other SIGBUS goes on to the
    // handler there was before. For the game, whose level would go unsaved; a tool is better ended
    // than writing its output from zeros.
    static void OutliveCutShortFiles();
    // Logs, once each, the files found cut short on disk while mapped since the last call, and
    // answers the path of the first of them (empty when there was none), for the program to tell its
    // user. Main thread; the program's message loop calls it.
    static std::string LogCutShort();

private:
    const uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
};

} // namespace zq::platform
