#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

// The four bytes of a little-endian u32, for rewriting a field.
inline std::string Le32(uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    return std::string(bytes, 4);
}

// An update of the game's data: the pack open now rebuilt with one file more, which sorts first, so
// that every offset and most of the index moves. Its bytes, to be written over game.pack.
std::string AnUpdatedPack();

// Builds a game.pack of the given files in a temporary folder and reopens the resource pack there;
// the pack goes back to the current folder when the object ends. Loose files can be put beside it.
class ScopedPack {
public:
    using Files = std::vector<std::pair<std::string, std::string>>;

    // An empty files list makes no game.pack: only loose files are read.
    explicit ScopedPack(const Files& files);
    ~ScopedPack();
    ScopedPack(const ScopedPack&) = delete;
    ScopedPack& operator=(const ScopedPack&) = delete;

    const TempDir& Dir() const { return m_Dir; }
    // Writes a loose file (folders made as needed) and reopens the pack, so that it sees the file.
    void WriteLoose(const std::string& path, const std::string& bytes);
    // Overwrites bytes of game.pack where they are, the file neither cut nor grown, as an update
    // writing over the file does while the game runs; the pack stays open and its mapping shows them.
    void RewriteInPlace(std::size_t at, const std::string& bytes);
    // The same at an offset inside a file of the pack.
    void RewriteFile(const char* path, std::size_t at, const std::string& bytes);

private:
    TempDir m_Dir;
};

} // namespace zqtest
