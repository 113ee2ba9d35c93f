#include "tools/common/FileOutput.h"

#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zq::tools {

namespace {

std::string Cannot(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error != 0 ? error : EIO);
}

// The folder of a path as the system reads it: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return ".";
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
    return signal != 0 ? 128 + signal : status;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error)
{
    const platform::CStopSignals stop;
    platform::AtomicFile file;
    if (Stopped(error))
        return false;
    if (file.Open(path) && file.Write(bytes.data(), bytes.size())) {
        // The last point where the old file can simply stay.
        if (Stopped(error))
            return false;
        if (file.Commit())
            return true;
    }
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
    while (!platform::PathExists(folder)) {
        const std::string parent = FolderOf(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    if (platform::PathExists(folder) && !platform::IsDirectory(folder))
        return Cannot(path, ENOTDIR);
    if (platform::PathExists(folder) && platform::AccessPath(folder, 2) != 0)
        return Cannot(path, errno);
    return std::string();
}

void CFileOutputs::Add(const std::string& path, std::string bytes)
{
    m_Outputs.push_back({path, std::move(bytes)});
}

void CFileOutputs::Remove(const std::string& path)
{
    m_Outputs.push_back({path, std::string(), true});
}

// The folders to make, outermost first; false with the reason for a destination that cannot be
// written.
bool CFileOutputs::Check(std::vector<std::string>& missing, std::string& error) const
{
    for (const Output& output : m_Outputs) {
        error = CannotWrite(output.path);
        if (!error.empty())
            return false;
        if (output.remove)
            continue;
        std::vector<std::string> made;
        std::string folder = FolderOf(platform::NativePath(output.path));
        while (!platform::PathExists(folder) && std::find(missing.begin(), missing.end(), folder) == missing.end()) {
            made.insert(made.begin(), folder);
            const std::string parent = FolderOf(folder);
            if (parent == folder)
                break;
            folder = parent;
        }
        missing.insert(missing.end(), made.begin(), made.end());
    }
    return true;
}

bool CFileOutputs::Write(std::string& error) const
{
    const platform::CStopSignals stop;
    std::vector<std::string> missing;
    if (Stopped(error) || !Check(missing, error))
        return false;
    // What was made for this write goes again when the write is given up, innermost first.
    size_t made = 0;
    std::vector<std::unique_ptr<platform::AtomicFile>> files;
    const auto giveUp = [&]() {
        files.clear();
        while (made > 0)
            ::rmdir(missing[--made].c_str());
        return false;
    };
    for (; made < missing.size(); ++made) {
        if (::mkdir(missing[made].c_str(), 0777) != 0) {
            error = "cannot create " + missing[made] + ": " + std::strerror(errno);
            return giveUp();
        }
    }
    for (const Output& output : m_Outputs) {
        files.push_back(std::make_unique<platform::AtomicFile>());
        if (output.remove)
            continue;
        if (!files.back()->Open(output.path) || !files.back()->Write(output.bytes.data(), output.bytes.size())) {
            error = Cannot(output.path, files.back()->GetError());
            return giveUp();
        }
        if (Stopped(error))
            return giveUp();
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
            for (size_t j = i; j-- > 0;) {
                if (!files[j]->Revert())
                    kept += "; " + m_Outputs[j].path +
                            (m_Outputs[j].remove ? " is gone, it cannot be put back ("
                                                 : " holds the new file, the old one cannot be put back (") +
                            std::strerror(files[j]->GetError()) + ")";
            }
            if (!kept.empty() && stopped)
                error = std::string("stopped by ") + platform::CStopSignals::Name(signal);
            error += kept;
            return giveUp();
        }
    }
    return true;
}

} // namespace zq::tools
