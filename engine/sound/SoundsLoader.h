#pragma once

#include "engine/core/DeclarationImage.h"
#include "engine/sound/SoundRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zq::core {

// The holder of the sounds image, which the audio manager reads to create its sound types:
//   u32 tag "SNDS", u32 record count n, then n SoundRecord (352 bytes) in document order.
// It comes from the cache "properties/sounds.bindump" when the resource pack has one, else it is
// built from "properties/sounds.xml". Used as a local object: load, hand over, release.
//
// A cache is checked before use (tag, exact size, every string terminated within its capacity, load
// on demand 0 or 1) and copied into memory of its own, where the stored hashes are computed again:
// pack bytes are read-only and their hashes are not to be trusted. A refused cache is logged on
// channel "sound" and the XML is read instead. A copy of a cache still counts as read from the
// cache, so SaveDump writes nothing for it. Main thread only.
class CSoundsLoader {
public:
    static constexpr const char* kCachePath = "properties/sounds.bindump";
    static constexpr const char* kXmlPath = "properties/sounds.xml";
    static constexpr uint32_t kTag = 0x53444E53; // "SNDS"
    static constexpr uint32_t kHeaderSize = 8;

    CSoundsLoader() = default;
    CSoundsLoader(const CSoundsLoader&) = delete;
    CSoundsLoader& operator=(const CSoundsLoader&) = delete;

    // Drops any image first. False when neither a usable cache nor readable XML is found.
    bool Load();
    // Takes bytes as the cache; a damaged one is logged and refused (nothing held then).
    bool LoadDump(const uint8_t* data, std::size_t size);
    // Builds the image from XML text; XML the parser refuses is logged and leaves nothing held.
    bool LoadXml(const char* text, std::size_t size);

    const uint8_t* GetData() const { return m_Image.Get(); }
    uint32_t GetSize() const { return m_Image.GetSize(); }
    // True when the image was built from XML in this run.
    bool IsOwned() const { return m_Image.IsOwned(); }
    uint32_t GetCount() const;
    const SoundRecord* GetRecords() const;

    void Release();

    // Writes an image built from XML, unchanged, to "properties/sounds.bindump" in the working folder
    // (replacing the file whole, never leaving half of one). False for an image read from a cache,
    // no image, or a failed write (logged).
    bool SaveDump() const;

private:
    CDeclarationImage m_Image;
};

} // namespace zq::core
