#pragma once

#include "engine/graphics/AlphaRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::graphics {

class CTexture;

// The opacity masks of the declared textures, from "properties/texturesalpha.bindump", which the
// asset tool zqalpha writes: u32 tag "APH" + revision 1, u32 record count N, N AlphaRecords sorted
// by name from offset 8, and the records' run lists anywhere after them. Quest scenes test clicks
// on pictures against it instead of reading the textures' pixels.
//
// The file stays in the resource pack's memory: only the records are copied out, so that names
// get hashes of their own and nothing is read from the pack unaligned. Runs are read in place.
// Every record is checked when the file is taken (a name terminated within its capacity, a run
// list of whole runs after the records and inside the file, the records sorted); one bad record
// refuses the file. Main thread only.
class CTexturesAlpha
{
public:
    static constexpr uint32_t kTag = 0x01485041;
    static constexpr uint32_t kRevision = 1;
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr const char* kPath = "properties/texturesalpha.bindump";

    // Created on first use, loading the file.
    static CTexturesAlpha& Instance();
    // Deletes the object; the next Instance loads afresh. For tests.
    static void DestroyInstance();

    CTexturesAlpha(const CTexturesAlpha&) = delete;
    CTexturesAlpha& operator=(const CTexturesAlpha&) = delete;

    // Takes the file from the resource pack: false when it is absent (not logged) or refused
    // (logged on "textures_alpha"); the masks loaded before are dropped either way.
    bool Load();
    // The same for bytes in memory, which are borrowed and must outlive their use.
    bool LoadFromMemory(const uint8_t* data, std::size_t size);
    void Release();
    bool IsLoaded() const { return m_Data != nullptr; }

    // Whether pixel (x, y) of the texture's picture is opaque, by the texture's name. A texture
    // without a mask, or a point outside a mask that is not uniform, is not opaque; a uniform mask
    // answers its value everywhere.
    bool IsTextureOpaqueAt(const CTexture& texture, int x, int y) const;
    bool IsOpaqueAt(const String<char, 88>& name, int x, int y) const;

    uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_Records.size()); }
    const AlphaRecord& GetRecord(uint32_t i) const { return m_Records[i]; }
    // The mask of that name, null when there is none.
    const AlphaRecord* FindRecord(const String<char, 88>& name) const;

private:
    CTexturesAlpha();
    ~CTexturesAlpha();

    bool Refuse(const char* reason, uint32_t record);

    const uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    bool m_FromPack = false;
    std::vector<AlphaRecord> m_Records;
};

} // namespace zq::graphics
