/*
 * Makes a uniquely named folder per object with mkdtemp and removes it with everything in it when
 * the object ends. The removal errors go into an error code, so the destructor never throws.
 * ReadFile and WriteFile move whole files as raw bytes.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zqtest {

TempDir::TempDir(const std::string& parent)
{
    const std::filesystem::path folder =
        parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
    std::string pattern = (folder / "zqtest-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the string itself, so pattern then holds the
    // created folder's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that did not open leaves the stream with no buffer to copy, and the result is the
    // empty string.
    out << in.rdbuf();
    return out.str();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace zqtest
