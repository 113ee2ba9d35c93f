#include "tools/common/PackFile.h"

#include "tools/common/ToolInputs.h"

#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/MappedFile.h"

#include <cstring>

namespace zq::tools {

namespace {

// Opens the index over the bytes; empty when it opens, else "<path> is invalid: <why> (entry <n>)".
std::string OpenIndex(const std::string& path, const uint8_t* data, std::size_t size, core::CPackIndex& index)
{
    const auto error = index.Open(data, size);
    if (error == core::CPackIndex::Error::None)
        return std::string();
    std::string reason = path + " is invalid: " + core::CPackIndex::Describe(error);
    if (index.FailedEntry() >= 0)
        reason += " (entry " + std::to_string(index.FailedEntry()) + ")";
    return reason;
}

} // namespace

bool ReadPack(const std::string& path, std::vector<uint32_t>& words, core::CPackIndex& index, std::string& reason)
{
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, &reason)) {
        reason = "cannot read " + path + ": " + reason;
        return false;
    }
    words.assign(bytes.size() / 4 + 1, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    reason = OpenIndex(path, reinterpret_cast<const uint8_t*>(words.data()), bytes.size(), index);
    return reason.empty();
}

std::string RefusedGamePack(const std::string& folder)
{
    const std::string path = InFolder(folder, "game.pack");
    if (!platform::PathExists(path))
        return std::string();
    // Checked where it lies, mapped as the engine maps it: a game's pack is too large to copy for a
    // look. One that cannot be mapped (empty, unreadable) is read for the reason.
    core::CPackIndex index;
    platform::MappedFile mapped;
    if (mapped.Open(path))
        return OpenIndex(path, mapped.Data(), mapped.Size(), index);
    std::vector<uint32_t> words;
    std::string reason;
    return ReadPack(path, words, index, reason) ? std::string() : reason;
}

} // namespace zq::tools
