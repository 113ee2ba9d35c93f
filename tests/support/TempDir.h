#pragma once

#include <string>

namespace zqtest {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    // In the system's temporary folder, or in the given folder when it is not empty.
    explicit TempDir(const std::string& parent = std::string());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// The whole content of a file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);

// Writes bytes to a file, replacing it; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

} // namespace zqtest
