#pragma once

#include "engine/core/DeclarationImage.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qe {

class CLevel;

// The whole quest as one flat binary image, so that levels are made without parsing the quest XML:
// a copy of "properties/quest.bindump" from the resource pack, or, when the pack has none, the same image built
// in memory from "properties/quest.xml". The image leaves out the editor flags and the level and
// object sound names. Main thread only.
class CQuestData {
public:
    // Created on first use; empty until Load.
    static CQuestData& Instance();
    static void DestroyInstance();

    // Frees the current image, then takes the pack's cache, or builds the image from the XML when
    // there is no cache. A cache with another first word is refused with a message box and leaves
    // the data empty (no fallback to the XML); so does a quest file that is there but cannot be
    // read, with the reason in GetError and the log.
    void Load();
    // As Load, but the image is built from the quest file whatever cache the pack holds (what the
    // quest tool writes the cache from).
    void LoadXml();
    // A new level from the image's level of that id; null without an image, for an unknown id, or
    // when the image is damaged (logged).
    boost::intrusive_ptr<CLevel> CreateLevel(const char* id) const;
    // Writes a built image to "properties/quest.bindump" in the working folder; false when the image
    // was not built here or the file cannot be written.
    bool SaveImage() const;

    const uint8_t* GetImage() const { return m_Image; }
    std::size_t GetImageSize() const { return m_ImageSize; }
    bool IsBuilt() const { return m_Built; }
    // Why the last Load built no image from the quest file; empty otherwise.
    const std::string& GetError() const { return m_Error; }

    CQuestData(const CQuestData&) = delete;
    CQuestData& operator=(const CQuestData&) = delete;

private:
    CQuestData() = default;
    ~CQuestData();
    void Free();
    void Build();

    const uint8_t* m_Image = nullptr;
    std::size_t m_ImageSize = 0;
    bool m_Built = false;
    std::vector<uint8_t> m_BuiltImage;
    zq::core::CDeclarationImage m_Cache; // the pack's cache, copied before it is read
    std::string m_Error;
};

} // namespace qe
