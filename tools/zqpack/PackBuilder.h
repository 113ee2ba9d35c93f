#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zq::tools {

// Builds game.pack: "ZQP" 0x01, u32 entry count, u32 file size, the 128-byte index entries sorted
// by path in byte order (each the image of a String<char, 112> with its hash, then u32 size and
// u32 offset), then every file's data preceded by its size as a u32. Little-endian.
//
// Language variants are ordinary files under "!langs/<code>/": building from a folder that has
// them makes the overlays.
class CPackBuilder {
public:
    // Adds a file with the given bytes. False, with GetError telling why, for a path the pack cannot
    // hold (see CheckPath) or one already added.
    bool AddFile(const std::string& path, const std::string& bytes);
    // Adds a file whose bytes are read from disk when the pack is written.
    bool AddFileFrom(const std::string& path, const std::string& source);
    // Adds every regular file under the folder, at any depth, by its path relative to the folder.
    // The file named by skip (the pack being written, say) is left out when it is a pack, with the
    // temporary files that a writer of it left beside it.
    bool AddFolder(const std::string& folder, const std::string& skip = std::string());

    // The whole pack in memory.
    bool Build(std::string& pack);
    // Writes the pack next to the path and moves it into place, so a failed build leaves no half file.
    // Refused, with nothing written, when the path names one of the files added from disk.
    bool Write(const std::string& path);

    std::size_t Count() const { return m_Files.size(); }
    const std::string& GetError() const { return m_Error; }

    // Why a path cannot be stored, or empty when it can: it must be relative, '/'-separated, at most
    // 111 bytes, without '\', NUL, empty, "." or ".." parts; under "!langs" the next part must be a
    // language code (two or three lower-case letters) with a file below it.
    static std::string CheckPath(const std::string& path);

private:
    struct File {
        std::string path;
        std::string bytes;  // when source is empty
        std::string source; // a file on disk
        uint64_t size = 0;
    };

    bool Add(File file);
    bool Emit(std::ostream& out);
    bool Fail(const std::string& error);

    std::vector<File> m_Files;
    std::set<std::string> m_Paths;
    std::string m_Error;
};

} // namespace zq::tools
