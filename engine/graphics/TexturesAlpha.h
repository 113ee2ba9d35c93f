#pragma once

#include "engine/core/DeclarationImage.h"
#include "engine/graphics/AlphaRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::graphics {

class CTexture;

// The opacity masks of the declared textures, from "properties/texturesalpha.bindump", which the
// asset tool zqalpha writes: u32 tag "APH" + revision 1, u32 record count N, N AlphaRecords sorted
// by name from offset 8, and the records' run lists anywhere after them. Quest scenes test clicks
// on pictures against it instead of reading the textures' pixels.
//
// The file is copied into memory of its own and the copy is checked (a name terminated within its
// capacity and matching its stored hash, a run list of whole runs after the records and inside the
// file, the records sorted); one bad record refuses the file. Only the copy is read after that: the
// pack's bytes may change under the game (an update copied over it). Main thread only.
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
    // The same for bytes in memory, which are copied.
    bool LoadFromMemory(const uint8_t* data, std::size_t size);
    void Release();
    bool IsLoaded() const { return m_Image.Get() != nullptr; }

    // Whether pixel (x, y) of the texture's picture is opaque, by the texture's name. A texture
    // without a mask, or a point outside a mask that is not uniform, is not opaque; a uniform mask
    // answers its value everywhere.
    bool IsTextureOpaqueAt(const CTexture& texture, int x, int y) const;
    bool IsOpaqueAt(const String<char, 88>& name, int x, int y) const;

    uint32_t GetRecordCount() const;
    const AlphaRecord& GetRecord(uint32_t i) const { return Records()[i]; }
    // The mask of that name, null when there is none.
    const AlphaRecord* FindRecord(const String<char, 88>& name) const;

    // Whether a copy of the file can be used; it writes the names' hashes into it. False with the
    // line to log.
    static bool Check(uint8_t* data, std::size_t size, std::string& reason);

private:
    CTexturesAlpha();
    ~CTexturesAlpha();

    const AlphaRecord* Records() const;

    core::CDeclarationImage m_Image;
};

} // namespace zq::graphics
