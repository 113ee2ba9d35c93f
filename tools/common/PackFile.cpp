#include "tools/common/PackFile.h"

#include "tools/common/ToolInputs.h"

#include "engine/platform/sys/FileSystem.h"

#include <cstring>

namespace zq::tools {

bool ReadPack(const std::string& path, std::vector<uint32_t>& words, core::CPackIndex& index, std::string& reason)
{
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, &reason)) {
        reason = "cannot read " + path + ": " + reason;
        return false;
    }
    words.assign(bytes.size() / 4 + 1, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    const auto error = index.Open(reinterpret_cast<const uint8_t*>(words.data()), bytes.size());
    if (error == core::CPackIndex::Error::None)
        return true;
    reason = path + " is invalid: " + core::CPackIndex::Describe(error);
    if (index.FailedEntry() >= 0)
        reason += " (entry " + std::to_string(index.FailedEntry()) + ")";
    return false;
}

std::string RefusedGamePack(const std::string& folder)
{
    const std::string path = InFolder(folder, "game.pack");
    if (!platform::PathExists(path))
        return std::string();
    std::vector<uint32_t> words;
    core::CPackIndex index;
    std::string reason;
    return ReadPack(path, words, index, reason) ? std::string() : reason;
}

} // namespace zq::tools
