#pragma once

// One input of the particles cache fuzz target. Shared with the ordinary tests, which replay the
// inputs kept under tests/data/particle_cache/ through it.

#include "engine/anim/ParticlesBuilder.h"
#include "engine/anim/ParticlesLoader.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zqfuzz {

inline volatile uint32_t g_ParticleCacheSink = 0;

// The records of an accepted image must lie inside it, carry usable names with their hashes right,
// and each be found again by its id (a record of an equal id for duplicates).
inline uint32_t ReadParticleImage(const zq::graphics::CParticlesLoader& loader)
{
    using zq::graphics::ParticleRecord;
    if (loader.GetSize() < 8 + uint64_t(sizeof(ParticleRecord)) * loader.GetCount())
        std::abort();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < loader.GetCount(); ++i) {
        ParticleRecord record = loader.GetRecords()[i];
        const uint16_t hashes[2] = {record.id.hash(), record.texId.hash()};
        if (!record.id.IsValid() || !record.texId.IsValid() || hashes[0] != record.id.ComputeHash() ||
            hashes[1] != record.texId.ComputeHash())
            std::abort();
        const ParticleRecord* found = loader.FindParticle(record.id);
        if (!found || found->id != record.id)
            std::abort();
        // Summed as unsigned: the stored integers may be anything.
        sum += static_cast<uint32_t>(record.maxLifeParticles) + static_cast<uint32_t>(record.flags) +
               static_cast<uint32_t>(record.emiterType) + static_cast<uint32_t>(record.startColor.a) +
               record.texId.hash();
    }
    return sum;
}

// Loads the bytes as "properties/particles.bindump", then builds an image from them as if they were
// a declarations file: whatever the XML, the image built must be accepted again as a cache, byte for
// byte, and hold nothing from a text the parser refused. Returns whether the bytes were accepted as a
// cache; any memory fault or broken promise aborts.
inline bool CheckParticleCacheInput(const uint8_t* data, std::size_t size)
{
    using namespace zq::graphics;
    const auto copy = ExactCopy<uint8_t>(data, size);

    CParticlesLoader loader;
    const bool accepted = loader.LoadDump(copy.get(), size);
    uint32_t sum = 0;
    if (accepted) {
        if (loader.IsOwned() || loader.GetSize() != size || loader.SaveDump())
            std::abort();
        sum += ReadParticleImage(loader);
    } else if (loader.GetData() || loader.GetSize() != 0) {
        std::abort();
    }

    CParticlesBuilder builder;
    const bool parsed = builder.Parse(reinterpret_cast<const char*>(copy.get()), size, "fuzz input");
    std::unique_ptr<uint8_t[]> image;
    uint32_t imageSize = 0;
    if (builder.Finish(image, imageSize)) {
        CParticlesLoader reread;
        // A refused text adds no declarations.
        if (!reread.LoadDump(image.get(), imageSize) || reread.GetSize() != imageSize ||
            std::memcmp(reread.GetData(), image.get(), imageSize) != 0 || (!parsed && reread.GetCount() != 0))
            std::abort();
        sum += ReadParticleImage(reread);
    }
    g_ParticleCacheSink = sum;
    return accepted;
}

} // namespace zqfuzz
