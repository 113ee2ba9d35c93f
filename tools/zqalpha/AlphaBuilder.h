#pragma once

#include "engine/graphics/TexturesImage.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zq::tools {

// Builds "properties/texturesalpha.bindump", the opacity masks of the declared textures that quest
// scenes test clicks against: u32 tag "APH" + revision 1, u32 record count, the 112-byte records
// sorted by name, then their run lists. A mask covers the texture's first frame (what a hit test
// reads without the cache); a pixel is opaque when its alpha is not 0. Each mask is stored uniform
// when all its pixels agree, otherwise as runs in rows or in columns, whichever is shorter.
class CAlphaBuilder
{
public:
    // A mask of width x height opacity flags, row by row (non-zero = opaque); a later mask of the
    // same name replaces the earlier. False for a name longer than 87 characters or flags that do
    // not match the size.
    bool AddMask(const std::string& name, uint16_t width, uint16_t height,
                 const std::vector<uint8_t>& opaque);

    // The masks of every texture of the image whose picture can be read through the resource pack
    // (PNG, JPEG, PVR and ".pvrlzo" in the formats a texture can have), each picture decoded once.
    // Returns the count added; textures left out are named in GetWarnings, and the pictures among
    // them that are there but do not decode whole (cut short, damaged) in GetDamaged too.
    uint32_t AddTextures(const graphics::CTexturesImage& image);

    // The file's bytes.
    std::string Build() const;

    std::size_t GetCount() const { return m_Masks.size(); }
    const std::vector<std::string>& GetWarnings() const { return m_Warnings; }
    // "\"<path>\" <reason>" of each picture that is there but does not decode whole: a cache made
    // without it, or of what its decoder filled in, is not to be written.
    const std::vector<std::string>& GetDamaged() const { return m_Damaged; }

    // The runs of a mask (bit 15 opaque, bits 0-14 a count of at most 0x7FFF), numbering pixel
    // (x, y) as x + y * width in rows, y + x * height in columns.
    static std::vector<uint16_t> EncodeRuns(const std::vector<uint8_t>& opaque, uint16_t width,
                                            uint16_t height, bool rows);

private:
    struct Mask
    {
        uint16_t width = 0;
        uint16_t height = 0;
        bool uniform = false;
        bool value = false;
        bool rows = true;
        std::vector<uint16_t> runs;
    };

    std::map<std::string, Mask> m_Masks; // byte order, as the records are sorted
    std::vector<std::string> m_Warnings;
    std::vector<std::string> m_Damaged;
};

} // namespace zq::tools
