#include "tools/common/ToolInputs.h"

#include "tools/common/FileOutput.h"

#include "engine/core/GamePack.h"
#include "engine/platform/sys/FileStamp.h"
#include "engine/platform/sys/FileSystem.h"

#include <cstdio>

namespace zq::tools {

namespace {

using Identity = std::pair<uint64_t, uint64_t>;

// Deeper than any real folder tree: a chain of parents this long has met a loop.
constexpr int kMaxDepth = 4096;

bool GetIdentity(const std::string& path, Identity& identity)
{
    platform::FileStamp stamp;
    if (!platform::GetFileStamp(path, stamp))
        return false;
    identity = {stamp.device, stamp.inode};
    return true;
}

// The folder and the last name of a path: "a/b" and "c" of "a/b/c/", "." and "c" of "c", "/" and "c"
// of "/c".
void Split(const std::string& path, std::string& folder, std::string& name)
{
    std::string native = platform::NativePath(path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = native;
        return;
    }
    name = native.substr(slash + 1);
    folder = native.substr(0, slash);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        folder = "/";
}

// Names that stand for a folder reached otherwise, never for an entry of their own.
bool IsFolderName(const std::string& name)
{
    return name.empty() || name == "." || name == "..";
}

// The folders the path lies in, nearest first, up to the root, as the file system finds them: the
// output itself when it exists, then its parents (a folder that does not exist yet counts by the one
// it would be made in).
std::vector<Identity> Ancestors(const std::string& path)
{
    std::vector<Identity> found;
    Identity identity;
    std::string folder = path;
    for (int depth = 0;; ++depth) {
        if (GetIdentity(folder, identity)) {
            if (platform::IsDirectory(folder))
                break;
            found.push_back(identity);
        }
        std::string name;
        const std::string current = folder;
        Split(current, folder, name);
        if (folder == current || depth == kMaxDepth)
            return found;
    }
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        found.push_back(identity);
        folder += "/..";
        Identity parent;
        if (!GetIdentity(folder, parent) || parent == identity)
            break;
        identity = parent;
    }
    return found;
}

} // namespace

bool CToolInputs::IsSameEntry(const std::string& a, const std::string& b)
{
    std::string folderA, nameA, folderB, nameB;
    Split(a, folderA, nameA);
    Split(b, folderB, nameB);
    if (IsFolderName(nameA) || IsFolderName(nameB)) {
        Identity ia, ib;
        return GetIdentity(a, ia) && GetIdentity(b, ib) && ia == ib;
    }
    return nameA == nameB && IsSameFile(folderA, folderB);
}

bool CToolInputs::IsSameFile(const std::string& a, const std::string& b)
{
    Identity ia, ib;
    const bool hasA = GetIdentity(a, ia);
    const bool hasB = GetIdentity(b, ib);
    if (hasA || hasB)
        return hasA && hasB && ia == ib;
    return IsSameEntry(a, b);
}

void CToolInputs::AddFile(const std::string& path)
{
    m_Files.push_back(path);
}

std::string InFolder(const std::string& folder, const std::string& path)
{
    return folder.empty() ? path : folder + "/" + path;
}

void CToolInputs::AddPackFile(const std::string& folder, const std::string& path)
{
    const core::CGamePack& pack = core::CGamePack::Instance();
    AddFile(InFolder(folder, "game.pack"));
    if (pack.HasLanguage())
        AddFile(InFolder(folder, "!langs/" + pack.GetLanguageCode() + "/" + path));
    AddFile(InFolder(folder, path));
}

void CToolInputs::AddFolder(const std::string& path)
{
    Identity identity;
    if (!GetIdentity(path, identity))
        return;
    m_Folders.push_back({path, identity});
    if (m_FolderContents.emplace(identity, path).second)
        AddFolderFiles(path, 0);
}

void CToolInputs::AddFolderFiles(const std::string& path, int depth)
{
    std::vector<platform::FolderEntry> entries;
    if (depth == kMaxDepth || !platform::ListFolder(path, entries))
        return;
    for (const platform::FolderEntry& entry : entries) {
        if (IsFolderName(entry.name))
            continue;
        const std::string child = path + "/" + entry.name;
        Identity identity;
        // A folder met twice (a link to one above it) is walked once.
        if (GetIdentity(child, identity) && m_FolderContents.emplace(identity, child).second &&
            entry.isDirectory)
            AddFolderFiles(child, depth + 1);
    }
}

std::string CToolInputs::CheckOutput(const std::string& output) const
{
    for (const std::string& input : m_Files) {
        if (IsSameFile(output, input))
            return output + " would overwrite its input " + input;
    }
    if (m_Folders.empty())
        return std::string();
    for (const Identity& folder : Ancestors(output)) {
        for (const Folder& input : m_Folders) {
            if (folder == input.identity)
                return output + " lies in its input folder " + input.path;
        }
    }
    Identity identity;
    if (GetIdentity(output, identity)) {
        const auto found = m_FolderContents.find(identity);
        if (found != m_FolderContents.end())
            return output + " would overwrite its input " + found->second;
    }
    return std::string();
}

bool CToolInputs::CheckOutputs(const std::vector<std::string>& outputs, std::string& error) const
{
    for (const std::string& output : outputs) {
        error = CheckOutput(output);
        // A folder the tool cannot write into is found before its work, not after it.
        if (error.empty())
            error = CannotWriteInFolder(output);
        if (!error.empty())
            return false;
    }
    error.clear();
    return true;
}

bool CToolInputs::MayWrite(const char* tool, const std::vector<std::string>& outputs) const
{
    std::string refused;
    if (CheckOutputs(outputs, refused))
        return true;
    std::fprintf(stderr, "%s: %s\n", tool, refused.c_str());
    return false;
}

} // namespace zq::tools
