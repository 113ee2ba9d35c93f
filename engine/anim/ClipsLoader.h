#pragma once

#include "engine/anim/ClipBlock.h"
#include "engine/anim/ClipObjectBase.h"
#include "engine/anim/ClipsImage.h"
#include "engine/core/DeclarationImage.h"
#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zq::misc::anim {

// Every clip declaration of the game in one image (see CClipsImage): the cache
// "properties/clips.bindump" from the resource pack, else built from the loose XML files
// "properties/clips.xml" or, without that, "clips/*.xml". Clips and clip objects read the blocks in
// place, so the image stays loaded while any clip exists.
//
// A cache is checked and copied out of the pack before use: pack memory is read-only and not aligned
// for the records, and the stored hashes are computed again. Such a copy still counts as read from
// the cache, so SaveDump writes nothing for it. Main thread only.
class CClipsLoader
{
public:
    using ClipObjectBase = anim::ClipObjectBase;
    using ClipBlock = anim::ClipBlock;

    static constexpr const char* kCachePath = "properties/clips.bindump";
    static constexpr const char* kXmlPath = "properties/clips.xml";
    static constexpr const wchar_t* kClipsPattern = L"clips/*.xml";
    // Lists the clip groups; read by no part of the program.
    static constexpr const char* kGroupsPath = "clips/groups.xml";

    static CClipsLoader* Instance();

    CClipsLoader() = default;
    CClipsLoader(const CClipsLoader&) = delete;
    CClipsLoader& operator=(const CClipsLoader&) = delete;

    // Releases the image, then takes the cache or builds from XML. A cache with a wrong tag or a
    // damaged structure is refused with a message and leaves no image (the XML is not tried then).
    // False then, or when the image cannot be made; XML files that are missing or damaged are logged
    // and skipped, and an empty image is still an image.
    bool Load();
    // Takes bytes as the cache.
    bool LoadDump(const uint8_t* data, std::size_t size);
    // Builds from the loose XML files.
    bool LoadXml();

    // Writes an image built from XML whole to "properties/clips.bindump", replacing the file at once
    // or not at all. False for an image read from a cache, no image, or a failed write (logged).
    bool SaveDump() const;

    void Release();

    // The block of the clip of that name, null when there is none or no image.
    const ClipBlock* FindClip(const String<char, 88>& name) const;

    const uint8_t* GetImage() const { return m_Image.Get(); }
    uint32_t GetSize() const { return m_Image.GetSize(); }
    // True when the image was built from XML in this run.
    bool IsOwned() const { return m_Image.IsOwned(); }
    CClipsImage GetView() const { return CClipsImage(m_Image.Get(), m_Image.GetSize()); }

private:
    core::CDeclarationImage m_Image;
};

} // namespace zq::misc::anim
