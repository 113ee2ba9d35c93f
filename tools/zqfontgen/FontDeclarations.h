#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zq::core {
class CSettingsGroup;
}

namespace zq::tools {

class CFileOutputs;

// How the game finds a font: its entry in "fonts.xml" (id, texture, description file, colour).
struct FontDeclarationEntry
{
    std::string id;
    std::string image;
    std::string file;
    uint32_t color = 0xFFFFFFFF; // 0xAARRGGBB
};

// The atlas as a texture in "resources.xml": a surface of that size and an image of one frame
// covering it all.
struct AtlasDeclarationEntry
{
    std::string image;
    std::string path;
    int width = 0;
    int height = 0;
};

// The declarations of every font generated into one folder, kept in that folder's "fonts.xml" and
// "resources.xml", in id and path order so that the same fonts always give the same files:
//
//   <fonts >
//   <font id="white_font_16" image="white_font_16" file="fonts/white_font_16.xml" color="-1" />
//   </fonts>
//
//   <resources >
//   <surfaces >
//   <surface path="fonts/white_font_16.png" width="256" height="256" />
//   </surfaces>
//   <group id="fonts" >
//   <image id="white_font_16" path="fonts/white_font_16.png" >
//   <part rect_x="0" rect_y="0" rect_w="256" rect_h="256" />
//   </image>
//   </group>
//   </resources>
//
// The colour is the packed 0xAARRGGBB value as a signed decimal, as the reader takes it.
class CFontDeclarations
{
public:
    static constexpr const char* kFontsFile = "fonts.xml";
    static constexpr const char* kResourcesFile = "resources.xml";
    static constexpr const char* kGroupId = "fonts";

    // Reads the two files of the folder when they exist. False, with GetError telling why, when one
    // cannot be read or does not have the shape written here: a file made by hand is never
    // overwritten, because what it holds beyond fonts would be lost.
    bool Load(const std::string& folder);
    // Adds the font and its atlas, replacing the entries with the same ids and any other image on
    // the same picture.
    void Set(const FontDeclarationEntry& font, const AtlasDeclarationEntry& atlas);
    // The two files of the folder, to be written with the other outputs.
    void AddTo(CFileOutputs& outputs, const std::string& folder) const;
    // Writes the two files, both or neither.
    bool Save(const std::string& folder);

    std::string BuildFontsXml() const;
    std::string BuildResourcesXml() const;

    const std::map<std::string, FontDeclarationEntry>& GetFonts() const { return m_Fonts; }
    const std::map<std::string, AtlasDeclarationEntry>& GetAtlases() const { return m_Atlases; }
    const std::string& GetError() const { return m_Error; }

private:
    bool ReadFonts(const core::CSettingsGroup& root, const std::string& path);
    bool ReadResources(const core::CSettingsGroup& root, const std::string& path);
    bool Fail(const std::string& error);

    std::map<std::string, FontDeclarationEntry> m_Fonts;    // by id
    std::map<std::string, AtlasDeclarationEntry> m_Atlases; // by image id
    std::string m_Error;
};

} // namespace zq::tools
