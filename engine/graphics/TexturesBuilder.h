#pragma once

#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/UVRect.h"
#include "engine/misc/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zq::graphics {

struct SurfaceRecord;

// Builds the textures image (see CTexturesImage) from the declarations of "properties/resources.xml"
// in one pass of the event parser. Surfaces come first, inside one "surfaces" element under the root;
// then groups, nested at will, with their images and the images' parts. Picture sizes the
// declarations leave out are read from the files' headers through the resource pack.
//
// What the image cannot hold is refused with a log line on channel "texman": parts past 512 per
// image and delays or map entries past 32 are dropped; an image whose animation needs more than 32
// frames or map entries, or whose path names no declared surface, is left out; surfaces declared
// after the first group or image are ignored; declarations that pass the 16 MiB image fail the
// build. Main thread only; one object per build.
class CTexturesBuilder
{
public:
    static constexpr uint32_t kImageSize = 0x1000000;
    static constexpr uint32_t kMaxParts = 512;

    CTexturesBuilder();
    ~CTexturesBuilder();
    CTexturesBuilder(const CTexturesBuilder&) = delete;
    CTexturesBuilder& operator=(const CTexturesBuilder&) = delete;

    // The exactly sized image into image and size; false (logged) when the parser refuses the XML
    // or the declarations do not fit.
    bool Build(const char* xml, std::size_t length, std::shared_ptr<uint8_t[]>& image, uint32_t& size);

private:
    enum class Kind : uint8_t
    {
        Other,
        Surfaces,
        Surface,
        Group,
        Image,
        Part
    };

    struct Part
    {
        uint16_t x = 0;
        uint16_t y = 0;
        uint16_t w = 0;
        uint16_t h = 0;
    };

    static void OnElementStart(void* user, misc::XmlElementRecord* records, int depth);
    static void OnAttribute(void* user, misc::XmlElementRecord* records, int depth,
                            const misc::XmlSlice& name, const misc::XmlSlice& value, bool utf8);
    static void OnElementEnd(void* user, misc::XmlElementRecord* records, int depth);

    void StartElement(misc::XmlElementRecord* records, int depth);
    void EndElement(int depth);
    void SurfaceAttribute(const std::string& name, const misc::XmlSlice& value);
    void GroupAttribute(const std::string& name, const misc::XmlSlice& value);
    void ImageAttribute(const std::string& name, const misc::XmlSlice& value);
    void PartAttribute(const std::string& name, const misc::XmlSlice& value);

    // Room for a record at the end of the surface or group table; false (logged once) when the
    // image is full.
    bool Reserve(uint32_t bytes);
    SurfaceRecord* SurfaceAt(uint32_t offset);
    // Sorts the surface table by path and closes it: from the first group or image on, records
    // are referred to by offset.
    void CloseSurfaces();
    void CompleteImage();
    bool Finish(std::shared_ptr<uint8_t[]>& image, uint32_t& size);

    uint8_t* m_Image = nullptr; // the zeroed working image
    uint32_t m_SurfaceCount = 0;
    uint32_t m_GroupCount = 0;
    uint32_t m_End = 16; // first free byte of the surface and group tables
    bool m_Full = false;
    bool m_DeclarationsStarted = false; // a group or image was seen: the surface table is closed

    Kind m_Kinds[misc::CXmlParser::kMaxDepth] = {};
    std::vector<uint32_t> m_GroupStack; // offsets of the open groups
    int64_t m_CurrentSurface = -1;      // offset of the surface being declared

    // The image being declared.
    TextureInfo m_Info; // its rectangles are the parts
    std::string m_ImagePath;
    Part m_Parts[kMaxParts];
    uint32_t m_PartCount = 0;
    bool m_PartOpen = false;
    bool m_TooManyParts = false;
    bool m_TooManyDelays = false;
    bool m_TooManyMapEntries = false;

    // Completed blocks by name; a later image of the same name replaces the earlier one.
    std::map<std::string, std::vector<uint8_t>> m_Textures;
};

} // namespace zq::graphics
