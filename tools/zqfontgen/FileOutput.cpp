/*
 * Writes the bytes through platform::AtomicFile in three steps, open, write and commit, and any
 * failing step gives one message with the file's strerror.
 */
#include "tools/zqfontgen/FileOutput.h"

#include "engine/platform/sys/AtomicFile.h"

#include <cstring>

namespace zq::tools {

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error)
{
    platform::AtomicFile file;
    if (file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit())
        return true;
    error = "cannot write " + path + ": " + std::strerror(file.GetError());
    return false;
}

} // namespace zq::tools
