#pragma once

// One input of the pack index fuzz target. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/pack_index/ through it.

#include "engine/core/GamePack.h"
#include "engine/core/PackIndex.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zqfuzz {

// Where the bytes read are summed to, so that reading them cannot be left out.
inline volatile uint32_t g_PackIndexSink = 0;

// Opens the bytes as a pack index; when they pass the check, every entry must be found by its own
// path, its data read whole and its stored size agree. Returns whether the index was accepted.
// Any memory fault or broken promise aborts.
inline bool CheckPackIndexInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<uint8_t>(data, size);

    zq::core::CPackIndex index;
    if (index.Open(copy.get(), size) != zq::core::CPackIndex::Error::None)
        return false;

    uint32_t sum = 0;
    for (const zq::core::PackEntry& entry : index) {
        if (zq::core::CGamePack::FindEntry(index.begin(), index.end(), entry.path.c_str()) != &entry)
            std::abort();
        const uint8_t* bytes = index.EntryData(entry);
        for (uint32_t i = 0; i < entry.size; ++i)
            sum += bytes[i];
        uint32_t stored;
        std::memcpy(&stored, bytes - sizeof(stored), sizeof(stored));
        if (stored != entry.size)
            std::abort();
        const std::string prefix(entry.path.c_str(), entry.path.length() / 2);
        const zq::core::PackEntry* first = nullptr;
        const zq::core::PackEntry* end = nullptr;
        const uint32_t count = zq::core::CGamePack::EnumPrefix(index, prefix.c_str(), nullptr, nullptr, &first, &end);
        if (count == 0 || first > &entry || end <= &entry || static_cast<uint32_t>(end - first) != count)
            std::abort();
    }
    // The input's tail as a lookup key too: any text must be safe to look up.
    const std::string key(reinterpret_cast<const char*>(data) + size / 2, size - size / 2);
    zq::core::CGamePack::FindEntry(index.begin(), index.end(), key.c_str());
    g_PackIndexSink = sum;
    return true;
}

} // namespace zqfuzz
