#include "tools/common/FileOutput.h"

#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"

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

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error)
{
    platform::AtomicFile file;
    if (file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit())
        return true;
    error = Cannot(path, file.GetError());
    return false;
}

void CFileOutputs::Add(const std::string& path, std::string bytes)
{
    m_Outputs.push_back({path, std::move(bytes)});
}

// The folders to make, outermost first; false with the reason for a destination that cannot be
// written.
bool CFileOutputs::Check(std::vector<std::string>& missing, std::string& error) const
{
    for (const Output& output : m_Outputs) {
        if (platform::IsDirectory(output.path)) {
            error = Cannot(output.path, EISDIR);
            return false;
        }
        std::vector<std::string> made;
        std::string folder = FolderOf(platform::NativePath(output.path));
        while (!platform::PathExists(folder) && std::find(missing.begin(), missing.end(), folder) == missing.end()) {
            made.insert(made.begin(), folder);
            const std::string parent = FolderOf(folder);
            if (parent == folder)
                break;
            folder = parent;
        }
        if (platform::PathExists(folder) && !platform::IsDirectory(folder)) {
            error = Cannot(output.path, ENOTDIR);
            return false;
        }
        if (platform::PathExists(folder) && platform::AccessPath(folder, 2) != 0) {
            error = Cannot(output.path, errno);
            return false;
        }
        missing.insert(missing.end(), made.begin(), made.end());
    }
    return true;
}

bool CFileOutputs::Write(std::string& error) const
{
    std::vector<std::string> missing;
    if (!Check(missing, error))
        return false;
    // What was made for this write goes again when the write is given up, innermost first.
    size_t made = 0;
    const auto giveUp = [&]() {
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
    std::vector<std::unique_ptr<platform::AtomicFile>> files;
    for (const Output& output : m_Outputs) {
        files.push_back(std::make_unique<platform::AtomicFile>());
        if (!files.back()->Open(output.path) || !files.back()->Write(output.bytes.data(), output.bytes.size())) {
            error = Cannot(output.path, files.back()->GetError());
            files.clear();
            return giveUp();
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->Commit()) {
            error = Cannot(m_Outputs[i].path, files[i]->GetError());
            return false;
        }
    }
    return true;
}

} // namespace zq::tools
