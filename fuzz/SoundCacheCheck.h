#pragma once

// One input of the sounds cache fuzz target. Shared with the ordinary tests, which replay the
// inputs kept under tests/data/sound_cache/ through it.

#include "engine/sound/SoundsLoader.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zqfuzz {

inline volatile uint32_t g_SoundCacheSink = 0;

// The records of an accepted image must be readable in place: names terminated within their
// capacity with their hashes right, load on demand 0 or 1, the size exactly the header and records.
inline uint32_t ReadSoundImage(const zq::core::CSoundsLoader& loader)
{
    using zq::core::SoundRecord;
    if (loader.GetSize() != 8 + uint64_t(sizeof(SoundRecord)) * loader.GetCount())
        std::abort();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < loader.GetCount(); ++i) {
        SoundRecord record = loader.GetRecords()[i];
        const uint16_t hashes[3] = {record.file.hash(), record.id.hash(), record.group.hash()};
        if (!record.file.IsValid() || !record.id.IsValid() || !record.group.IsValid() || record.loadOnDemand > 1 ||
            hashes[0] != record.file.ComputeHash() || hashes[1] != record.id.ComputeHash() ||
            hashes[2] != record.group.ComputeHash())
            std::abort();
        // Summed as unsigned: the stored integers may be anything.
        sum += static_cast<uint32_t>(std::strlen(record.file.c_str()) + record.id.length()) + record.group.hash() +
               static_cast<uint32_t>(record.priority) + static_cast<uint32_t>(record.repeat) + record.loadOnDemand;
    }
    return sum;
}

// Loads the bytes as "properties/sounds.bindump", then builds an image from them as if they were
// "properties/sounds.xml": whatever the XML, the image built must be accepted again as a cache,
// byte for byte. Returns whether the bytes were accepted as a cache; any memory fault or broken
// promise aborts.
inline bool CheckSoundCacheInput(const uint8_t* data, std::size_t size)
{
    using zq::core::CSoundsLoader;
    const auto copy = ExactCopy<uint8_t>(data, size);

    CSoundsLoader loader;
    const bool accepted = loader.LoadDump(copy.get(), size);
    uint32_t sum = 0;
    if (accepted) {
        if (loader.IsOwned() || loader.GetSize() != size || loader.SaveDump())
            std::abort();
        sum += ReadSoundImage(loader);
    } else if (loader.GetData() || loader.GetSize() != 0) {
        std::abort();
    }

    CSoundsLoader built;
    if (built.LoadXml(reinterpret_cast<const char*>(copy.get()), size)) {
        sum += ReadSoundImage(built);
        CSoundsLoader reread;
        if (!built.IsOwned() || !reread.LoadDump(built.GetData(), built.GetSize()) ||
            std::memcmp(reread.GetData(), built.GetData(), built.GetSize()) != 0)
            std::abort();
    }
    g_SoundCacheSink = sum;
    return accepted;
}

} // namespace zqfuzz
