/*
 * Writes a tool's output files whole or not at all, and checks beforehand that each destination
 * can be written. The writers hold a CStopSignals while they run and call Stopped at safe points,
 * so SIGINT or SIGTERM makes the write give up instead of ending the process partway. EndStatus
 * then turns the noted signal into the exit status. COutputFolders notes the missing folders
 * outermost first and makes them; unless Keep ran, its destructor removes them again innermost
 * first. CBytesFile is a seekable file in memory whose bytes are later handed to these writers.
 */
#include "tools/common/FileOutput.h"

#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zq::tools {

namespace {

std::string Cannot(const std::string& path, int error)
{
    // An error of 0 falls back to EIO, so a failure that recorded no errno still gets a reason.
    return "cannot write " + path + ": " + std::strerror(error != 0 ? error : EIO);
}

// The folder of a path as the system reads it: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // Slashes before the last name are dropped: "a//b" gives "a", and "/b" finds nothing but
    // slashes before the name, so it gives "/".
    const size_t end = native.find_last_not_of('/', slash);
    return end == std::string::npos ? "/" : native.substr(0, end + 1);
}

} // namespace

bool Stopped(std::string& error)
{
    const int signal = platform::CStopSignals::Noted();
    if (signal == 0)
        return false;
    error = std::string("stopped by ") + platform::CStopSignals::Name(signal) + "; nothing written";
    return true;
}

int EndStatus(int status)
{
    const int signal = platform::CStopSignals::Noted();
    // For example, SIGINT (2) gives 130.
    return signal != 0 ? 128 + signal : status;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error)
{
    // Declared first so it is destroyed last, after the temporary file and any folders it made
    // have been cleaned up.
    const platform::CStopSignals stop;
    COutputFolders folders;
    folders.Add(path);
    platform::AtomicFile file;
    // The folders are made only after the first stop check, so a signal that came before any work
    // leaves nothing to undo.
    if (Stopped(error) || !folders.Make(error))
        return false;
    if (file.Open(path) && file.Write(bytes.data(), bytes.size())) {
        // The last point where the old file can simply stay.
        if (Stopped(error))
            return false;
        if (file.Commit()) {
            // Without this, the destructor would remove the folders that now hold the file.
            folders.Keep();
            return true;
        }
    }
    // Reached when Open, Write or Commit fails; the message uses the file's own error.
    error = Cannot(path, file.GetError());
    return false;
}

std::string CannotWrite(const std::string& path)
{
    if (platform::IsDirectory(path))
        return Cannot(path, EISDIR);
    return CannotWriteInFolder(path);
}

std::string CannotWriteInFolder(const std::string& path)
{
    std::string folder = FolderOf(platform::NativePath(path));
    // Climbs to the nearest folder that exists, because a missing folder is judged by the one it
    // would be made in. The climb ends at "." or "/", where FolderOf returns its input.
    while (!platform::PathExists(folder)) {
        const std::string parent = FolderOf(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    // A file sitting where a folder on the way should be makes every path under it unwritable.
    if (platform::PathExists(folder) && !platform::IsDirectory(folder))
        return Cannot(path, ENOTDIR);
    if (platform::PathExists(folder) && platform::AccessPath(folder, 2) != 0)
        return Cannot(path, errno);
    return std::string();
}

COutputFolders::~COutputFolders()
{
    // Removes folders in the reverse of the order they were made, so each one is empty when it
    // goes. Only the m_Made folders that Make actually created are touched.
    while (m_Made > 0)
        ::rmdir(m_Missing[--m_Made].c_str());
}

void COutputFolders::Add(const std::string& path)
{
    std::vector<std::string> missing;
    std::string folder = FolderOf(platform::NativePath(path));
    // Stops at folders already noted by an earlier Add, so ancestors shared by several outputs are
    // listed once.
    while (!platform::PathExists(folder) &&
           std::find(m_Missing.begin(), m_Missing.end(), folder) == m_Missing.end()) {
        // Prepending keeps each chain outermost first: when none of "a/b/c/f"'s folders exist, the
        // list becomes "a", "a/b", "a/b/c".
        missing.insert(missing.begin(), folder);
        const std::string parent = FolderOf(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    m_Missing.insert(m_Missing.end(), missing.begin(), missing.end());
}

bool COutputFolders::Make(std::string& error)
{
    // m_Made advances only after a folder is made, so on failure the destructor removes exactly
    // those.
    for (; m_Made < m_Missing.size(); ++m_Made) {
        if (::mkdir(m_Missing[m_Made].c_str(), 0777) != 0) {
            error = "cannot create " + m_Missing[m_Made] + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

int64_t CBytesFile::Seek(int64_t offset, int whence)
{
    // Any whence other than SEEK_CUR or SEEK_END counts from the start.
    const int64_t base = whence == SEEK_CUR ? m_At : whence == SEEK_END ? Size() : 0;
    if (base + offset < 0)
        return -1;
    return m_At = base + offset;
}

size_t CBytesFile::Read(void* data, size_t size)
{
    // A position past the end, reached by seeking, reads nothing instead of wrapping the unsigned
    // size.
    const size_t n = m_At >= Size() ? 0 : std::min(size, static_cast<size_t>(Size() - m_At));
    if (n > 0)
        std::memcpy(data, m_Bytes.data() + m_At, n);
    m_At += static_cast<int64_t>(n);
    return n;
}

size_t CBytesFile::Write(const void* data, size_t size)
{
    // Writing after a seek past the end fills the gap with zeros through resize.
    const size_t end = static_cast<size_t>(m_At) + size;
    if (end > m_Bytes.size())
        m_Bytes.resize(end);
    if (size > 0)
        std::memcpy(m_Bytes.data() + m_At, data, size);
    m_At = static_cast<int64_t>(end);
    return size;
}

void CFileOutputs::Add(const std::string& path, std::string bytes)
{
    m_Outputs.push_back({path, std::move(bytes)});
}

void CFileOutputs::Remove(const std::string& path)
{
    // The flag sends this output to RemoveRevertibly and keeps it out of the folders to make.
    m_Outputs.push_back({path, std::string(), true});
}

// Notes the folders to make; false with the reason for a destination that cannot be written.
bool CFileOutputs::Check(COutputFolders& folders, std::string& error) const
{
    for (const Output& output : m_Outputs) {
        error = CannotWrite(output.path);
        if (!error.empty())
            return false;
        if (!output.remove)
            folders.Add(output.path);
    }
    return true;
}

bool CFileOutputs::Write(std::string& error) const
{
    const platform::CStopSignals stop;
    // What was made for this write goes again when the write is given up, once the files are gone.
    COutputFolders folders;
    // Every destination is checked and every folder made before any file is opened.
    if (Stopped(error) || !Check(folders, error) || !folders.Make(error))
        return false;
    std::vector<std::unique_ptr<platform::AtomicFile>> files;
    for (const Output& output : m_Outputs) {
        // A slot is pushed for removals too, so that files[i] matches m_Outputs[i] in the loop
        // that moves them.
        files.push_back(std::make_unique<platform::AtomicFile>());
        if (output.remove)
            continue;
        if (!files.back()->Open(output.path) || !files.back()->Write(output.bytes.data(), output.bytes.size())) {
            error = Cannot(output.path, files.back()->GetError());
            return false;
        }
        if (Stopped(error))
            return false;
    }
    // Each file is moved into place with the one it replaces kept aside, so that a signal or a
    // failure before the last one takes back those already in place.
    for (size_t i = 0; i < files.size(); ++i) {
        const bool stopped = Stopped(error);
        if (stopped || !(m_Outputs[i].remove ? files[i]->RemoveRevertibly(m_Outputs[i].path)
                                               : files[i]->CommitRevertibly())) {
            const int signal = platform::CStopSignals::Noted();
            if (!stopped)
                error = Cannot(m_Outputs[i].path, files[i]->GetError());
            // Those that cannot be taken back hold their new file: the message says so instead of
            // "nothing written".
            std::string kept;
            // Counts j from i-1 down to 0, taking back the files already placed, newest first.
            for (size_t j = i; j-- > 0;) {
                if (!files[j]->Revert())
                    kept += "; " + m_Outputs[j].path +
                            (m_Outputs[j].remove ? " is gone, it cannot be put back ("
                                                 : " holds the new file, the old one cannot be put back (") +
                            std::strerror(files[j]->GetError()) + ")";
            }
            // If some files stay new, the "nothing written" that Stopped put in the message would
            // be false, so the message is rebuilt before the list of kept files is added.
            if (!kept.empty() && stopped)
                error = std::string("stopped by ") + platform::CStopSignals::Name(signal);
            error += kept;
            return false;
        }
    }
    // The folders made stay only once every file is in place.
    folders.Keep();
    return true;
}

} // namespace zq::tools
