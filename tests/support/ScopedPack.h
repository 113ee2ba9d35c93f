#pragma once

#include "support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

namespace zqtest {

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

private:
    TempDir m_Dir;
};

} // namespace zqtest
