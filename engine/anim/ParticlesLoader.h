#pragma once

#include "engine/anim/ParticleRecord.h"
#include "engine/core/DeclarationImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>

namespace zq::graphics {

// The particle declarations, which particle systems look up by id:
//   u32 tag "PAR" + revision 1, u32 record count n, then n ParticleRecord (384 bytes) sorted by id.
// The image comes from the cache "properties/particles.bindump" through the resource pack; without
// one it is built from the loose file "properties/particle.xml" in the working folder or, when that
// is missing, from every "properties/particles/*.xml" there (not through the pack). A file whose XML
// the parser refuses adds no declarations, with a log line naming it.
//
// A cache is copied into memory of its own and checked there, once (tag, a size that holds the
// count, ids and texture names terminated within their capacity, records sorted by id), where the
// stored hashes are computed again. A refused cache is reported by the message box "Error" and
// a log line on channel "particles", and leaves no declarations (the XML is not read). A copy of a cache
// still counts as read from the cache, so SaveDump writes nothing for it. Main thread only.
class CParticlesLoader
{
public:
    static constexpr const char* kCachePath = "properties/particles.bindump";
    static constexpr const char* kXmlPath = "properties/particle.xml";
    static constexpr const wchar_t* kXmlPattern = L"properties/particles/*.xml";
    static constexpr uint32_t kRevision = 1;
    static constexpr uint32_t kTag = 0x00524150 | (kRevision << 24); // "PAR" + revision
    static constexpr uint32_t kHeaderSize = 8;

    // The one loader of the game, created on first use and never destroyed.
    static CParticlesLoader& Instance();

    // Tests and tools build their own.
    CParticlesLoader() = default;
    CParticlesLoader(const CParticlesLoader&) = delete;
    CParticlesLoader& operator=(const CParticlesLoader&) = delete;

    // Drops any image, then reads the cache or the XML. Always true: missing declarations are not
    // an error (the image is empty then).
    bool Load();
    // Takes bytes as the cache; a damaged one is reported and refused (nothing held then).
    bool LoadDump(const uint8_t* data, std::size_t size);
    // Whether a copy of the cache can be used: the tag, a record count that fills the bytes after
    // the header with whole records, every record's names usable and the records sorted by id. It
    // reads nothing but the copy, which may write hashes into it; false with the reason.
    static bool CheckImage(uint8_t* data, std::size_t size, std::string& reason);

    // The record of that id, or null (also when there is no image). With equal ids any one of them.
    const ParticleRecord* FindParticle(const String<char, 88>& id) const;

    // Writes an image built from XML, unchanged, to "properties/particles.bindump" in the working
    // folder (replacing the file whole, never leaving half of one). False for an image read from a
    // cache, no image, or a failed write (logged).
    bool SaveDump() const;

    void Release();

    const uint8_t* GetData() const { return m_Image.Get(); }
    uint32_t GetSize() const { return m_Image.GetSize(); }
    // True when the image was built from XML in this run.
    bool IsOwned() const { return m_Image.IsOwned(); }
    uint32_t GetCount() const;
    const ParticleRecord* GetRecords() const;

private:
    void LoadXml();

    core::CDeclarationImage m_Image;
};

} // namespace zq::graphics
