#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

// Paths are read as the platform layer reads every path, as the tools' check of their outputs reads
// them; a failure names the file and gives the system's reason: "cannot write <path>: <reason>".

// SIGINT and SIGTERM while a tool writes (WriteWholeFile, CFileOutputs::Write) are noted, not obeyed
// at once: the write stops at its next safe point, its outputs as they were (temporary files gone)
// or, once the last of them is in place, whole. Before and after a write the signals end the tool
// as they would.

// True, with "stopped by SIGINT; nothing written" in error, once SIGINT or SIGTERM came during a
// write: the write is to stop and take back what it did.
bool Stopped(std::string& error);

// The status a tool ends with, given the one it would end with: 128 + the signal when SIGINT or
// SIGTERM came while it wrote, else the one given.
int EndStatus(int status);

// Replaces the file with the bytes, whole or not at all (the old file stays on failure), making the
// folders missing above it (see COutputFolders). False, with the reason in error, when it cannot or a
// signal came before the file was in place.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

// Empty when a file may be written at the path: nothing but a file at its name, and its folder one
// that may be written to, or a missing one that can be made where it is. Otherwise why not:
// "cannot write <path>: <reason>".
std::string CannotWrite(const std::string& path);
// The same for the path's folder alone: what a tool asks of each output before any work (a folder
// at an output's name, which may be one of its inputs too, is its writer's to find).
std::string CannotWriteInFolder(const std::string& path);

// The folders missing on the way to a tool's outputs, which the early check (CannotWriteInFolder)
// found can be made: made for the write, outermost first, and removed again, innermost first, when
// the write is given up (the object goes before Keep), so that a failed write leaves none behind.
class COutputFolders {
public:
    COutputFolders() = default;
    ~COutputFolders();
    COutputFolders(const COutputFolders&) = delete;
    COutputFolders& operator=(const COutputFolders&) = delete;

    // Notes the folders missing above the output, each once.
    void Add(const std::string& path);
    // Makes those noted; false, with "cannot create <folder>: <reason>" in error, when one cannot be.
    bool Make(std::string& error);
    // The write is done: what was made stays.
    void Keep() { m_Made = 0; }

private:
    std::vector<std::string> m_Missing;
    size_t m_Made = 0;
};

// A file in memory for encoders that write one as a file, seeking back to fill in sizes (SDL's BMP
// writer, libsndfile): the bytes then go to the disk through the writers here, whole or not at all.
class CBytesFile {
public:
    // The position from the start (SEEK_SET), the position (SEEK_CUR) or the end (SEEK_END); -1, the
    // position kept, for one before the start.
    int64_t Seek(int64_t offset, int whence);
    int64_t Tell() const { return m_At; }
    int64_t Size() const { return static_cast<int64_t>(m_Bytes.size()); }
    // At the position, which moves past what was read or written; a write past the end grows the file.
    size_t Read(void* data, size_t size);
    size_t Write(const void* data, size_t size);
    std::string& Bytes() { return m_Bytes; }

private:
    std::string m_Bytes;
    int64_t m_At = 0;
};

// Files a tool writes together, each replaced whole, and none of them unless all of them can be.
// Every destination is checked before anything is written: no folder at a file's name, and its
// folder one that may be written to (or one that can be made where it is missing). Then the missing
// folders are made, every file is written beside its destination, and only once all are written are
// they moved into place in the order added, each with the file it replaces kept aside until the
// last is in place. A full disk, a folder that refuses a file, or SIGINT or SIGTERM before the last
// file is in place leaves every destination as it was: the files moved already are taken back (an
// old file put back, a new one removed), the temporary files and the folders made removed. A kill
// no program can catch leaves every destination whole, some old and some new (the later ones old),
// and temporary files beside them that the next write of those destinations removes.
class CFileOutputs {
public:
    void Add(const std::string& path, std::string bytes);
    // A file that goes with the write: moved aside before the files added go into place, put back
    // when the write is given up, gone once it is done. Nothing there is no failure.
    void Remove(const std::string& path);
    // False, with the reason in error, when the write was given up: nothing written, or, where a file
    // already in place could not be taken back, which destination holds its new file and why. On a
    // file system without hard links a replaced file cannot be kept aside (see
    // AtomicFile::CommitRevertibly): the files are then moved into place plainly, and a failure or a
    // signal before the last leaves those already replaced new (each whole), which the error names.
    bool Write(std::string& error) const;

private:
    struct Output {
        std::string path;
        std::string bytes;
        bool remove = false;
    };
    bool Check(COutputFolders& folders, std::string& error) const;

    std::vector<Output> m_Outputs;
};

} // namespace zq::tools
