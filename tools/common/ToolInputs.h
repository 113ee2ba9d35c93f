#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zq::tools {

// The path of a file of a game folder as the tool's user names it: the folder's path and the file's
// path in it, or the file's path alone for the current folder (an empty folder).
std::string InFolder(const std::string& folder, const std::string& path);

// What a tool reads, so that nothing it writes is one of them: a tool whose output would be one of
// its inputs writes nothing and says why. Two paths name one file when both exist and are one file
// on the disk (the same device and inode: another spelling, a hard link or a symbolic link on the
// way), or when neither exists and both name the same entry of one folder.
class CToolInputs {
public:
    // A file the tool reads, or would read were it there.
    void AddFile(const std::string& path);
    // A file the tool reads through the game's pack of the game folder (empty: the current
    // folder): the pack itself, the file's loose language variant and the loose file, whichever the
    // read takes it from.
    void AddPackFile(const std::string& folder, const std::string& path);
    // A folder the tool reads as a whole (a game folder): nothing may be written into it, at any
    // depth, nor over any file of it by another name. Its files are looked at now.
    void AddFolder(const std::string& path);

    // Empty when the output is none of the inputs; otherwise why it may not be written, naming the
    // input it would overwrite.
    std::string CheckOutput(const std::string& output) const;
    // CheckOutput for each in turn, and whether its folder may be written (CannotWriteInFolder): false
    // with the first reason in error.
    bool CheckOutputs(const std::vector<std::string>& outputs, std::string& error) const;
    // For a tool's main: CheckOutputs, and when an output is refused its reason on standard error
    // after the tool's name. The tool then ends with status 1.
    bool MayWrite(const char* tool, const std::vector<std::string>& outputs) const;

    // Whether the paths name one file (see above).
    static bool IsSameFile(const std::string& a, const std::string& b);
    // Whether the paths name the same entry of one folder: a link is not followed at the last name.
    static bool IsSameEntry(const std::string& a, const std::string& b);

private:
    using Identity = std::pair<uint64_t, uint64_t>; // device, inode

    void AddFolderFiles(const std::string& path, int depth);

    std::vector<std::string> m_Files;
    struct Folder {
        std::string path;
        Identity identity;
    };
    std::vector<Folder> m_Folders;
    // Every file and folder under the folders given, with the path it was found at.
    std::map<Identity, std::string> m_FolderContents;
};

} // namespace zq::tools
