/*
 * Reads, edits and writes a font folder's two XML declaration files. Load parses whichever of the
 * two exist through the engine's settings parser. It accepts only the exact shape that
 * BuildFontsXml and BuildResourcesXml produce; anything else fails with a message saying the file
 * is left as it is. Fonts are kept by id and atlases by image id in maps, so written files come
 * out sorted. Set adds or replaces one font with its atlas, and AddTo or Save emits both files
 * together through CFileOutputs, with the last failure's message in m_Error.
 */
#include "tools/zqfontgen/FontDeclarations.h"

#include "tools/common/FileOutput.h"

#include "engine/core/Settings.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "engine/platform/sys/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace zq::tools {

namespace {

using core::CSettingsGroup;

// The node has exactly these attributes.
bool HasAttributes(const CSettingsGroup& node, std::initializer_list<const char*> names)
{
    // The count must match as well as each name, so an extra attribute fails even when every
    // listed one is present.
    if (node.EnumAttributes() != names.size())
        return false;
    for (const char* name : names) {
        if (!node.IsValue(name))
            return false;
    }
    return true;
}

bool IsNamed(const CSettingsGroup* node, const char* name)
{
    return node && node->GetId() == name;
}

// Accepts base-10 text consumed to its end and within int's range. Because strtol skips leading
// whitespace, " 12" passes, "12x" fails at *end and "" fails outright.
bool ParseInt(const std::string& text, long& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && out >= INT_MIN && out <= INT_MAX;
}

} // namespace

bool CFontDeclarations::Fail(const std::string& error)
{
    m_Error = error;
    return false;
}

bool CFontDeclarations::Load(const std::string& folder)
{
    // Clearing first means a Load that fails partway keeps only what was read before the failure.
    m_Fonts.clear();
    m_Atlases.clear();
    for (const bool fonts : {true, false}) {
        const std::string path = folder + "/" + (fonts ? kFontsFile : kResourcesFile);
        // A missing file is no error: a fresh folder loads with no fonts or atlases.
        if (!platform::PathExists(path))
            continue;
        std::string text;
        std::string reason;
        if (!platform::ReadWholeFile(path, text, &reason))
            return Fail("cannot read " + path + ": " + reason);
        core::CSettings settings;
        if (!settings.ParseXml(text))
            return Fail(path + " is not XML the engine reads");
        if (!(fonts ? ReadFonts(settings, path) : ReadResources(settings, path)))
            return false;
    }
    return true;
}

bool CFontDeclarations::ReadFonts(const CSettingsGroup& settings, const std::string& path)
{
    const CSettingsGroup* root = settings.GetFirstChildRef();
    const std::string foreign = path + " was not written by zqfontgen; it is left as it is";
    // Exactly one root element, named fonts and with no attributes.
    if (!IsNamed(root, "fonts") || root->GetNextSiblingRef() || root->EnumAttributes() != 0)
        return Fail(foreign);
    for (const CSettingsGroup* font = root->GetFirstChildRef(); font; font = font->GetNextSiblingRef()) {
        long color = 0;
        // Each child must be a childless font with exactly id, image, file and color, a decimal
        // color and a non-empty id.
        if (!IsNamed(font, "font") || font->GetFirstChildRef() ||
            !HasAttributes(*font, {"id", "image", "file", "color"}) ||
            !ParseInt(font->GetValue("color"), color) || font->GetValue("id").empty())
            return Fail(foreign);
        FontDeclarationEntry entry;
        entry.id = font->GetValue("id");
        entry.image = font->GetValue("image");
        entry.file = font->GetValue("file");
        // The int's 32-bit pattern is kept, so -1 becomes 0xFFFFFFFF; BuildFontsXml writes it back
        // signed, giving the same text again.
        entry.color = static_cast<uint32_t>(static_cast<int32_t>(color));
        // A repeated id keeps its last entry.
        m_Fonts[entry.id] = entry;
    }
    return true;
}

bool CFontDeclarations::ReadResources(const CSettingsGroup& settings, const std::string& path)
{
    const CSettingsGroup* root = settings.GetFirstChildRef();
    const std::string foreign = path + " was not written by zqfontgen; it is left as it is";
    if (!IsNamed(root, "resources") || root->GetNextSiblingRef() || root->EnumAttributes() != 0)
        return Fail(foreign);
    const CSettingsGroup* surfaces = root->GetFirstChildRef();
    const CSettingsGroup* group = surfaces ? surfaces->GetNextSiblingRef() : nullptr;
    // Under the root there must be exactly a surfaces element, then a single group whose only
    // attribute, id, equals kGroupId.
    if (!IsNamed(surfaces, "surfaces") || surfaces->EnumAttributes() != 0 || !IsNamed(group, "group") ||
        !HasAttributes(*group, {"id"}) || group->GetValue("id") != kGroupId || group->GetNextSiblingRef())
        return Fail(foreign);

    // Surface sizes by path; a repeated path keeps the last size.
    std::map<std::string, std::pair<long, long>> sizes;
    for (const CSettingsGroup* surface = surfaces->GetFirstChildRef(); surface;
         surface = surface->GetNextSiblingRef()) {
        long width = 0;
        long height = 0;
        if (!IsNamed(surface, "surface") || surface->GetFirstChildRef() ||
            !HasAttributes(*surface, {"path", "width", "height"}) ||
            !ParseInt(surface->GetValue("width"), width) || !ParseInt(surface->GetValue("height"), height))
            return Fail(foreign);
        sizes[surface->GetValue("path")] = {width, height};
    }
    for (const CSettingsGroup* image = group->GetFirstChildRef(); image; image = image->GetNextSiblingRef()) {
        const CSettingsGroup* part = image->GetFirstChildRef();
        if (!IsNamed(image, "image") || !HasAttributes(*image, {"id", "path"}) || !IsNamed(part, "part") ||
            part->GetNextSiblingRef() || part->GetFirstChildRef() ||
            !HasAttributes(*part, {"rect_x", "rect_y", "rect_w", "rect_h"}))
            return Fail(foreign);
        const auto size = sizes.find(image->GetValue("path"));
        // The part must start at "0","0" and match the surface's size as text, so a rect_w of
        // "0256" against a width of 256 fails.
        if (size == sizes.end() || part->GetValue("rect_x") != "0" || part->GetValue("rect_y") != "0" ||
            part->GetValue("rect_w") != std::to_string(size->second.first) ||
            part->GetValue("rect_h") != std::to_string(size->second.second))
            return Fail(foreign);
        AtlasDeclarationEntry entry;
        entry.image = image->GetValue("id");
        entry.path = size->first;
        entry.width = static_cast<int>(size->second.first);
        entry.height = static_cast<int>(size->second.second);
        m_Atlases[entry.image] = entry;
    }
    return true;
}

// Any other image entry on the same path is erased first, so each surface path is declared under
// one image only.
void CFontDeclarations::Set(const FontDeclarationEntry& font, const AtlasDeclarationEntry& atlas)
{
    m_Fonts[font.id] = font;
    for (auto it = m_Atlases.begin(); it != m_Atlases.end();) {
        if (it->second.path == atlas.path && it->first != atlas.image)
            it = m_Atlases.erase(it);
        else
            ++it;
    }
    m_Atlases[atlas.image] = atlas;
}

std::string CFontDeclarations::BuildFontsXml() const
{
    misc::CXmlWriter writer;
    {
        misc::CXmlElement root(writer, "fonts");
        for (const auto& [id, font] : m_Fonts) {
            misc::CXmlElement element(root, "font");
            element.AttrEscaped("id", font.id);
            element.AttrEscaped("image", font.image);
            element.AttrEscaped("file", font.file);
            element.Attr("color", static_cast<int>(static_cast<int32_t>(font.color)));
        }
    }
    std::string text;
    writer.GetText(text);
    return text;
}

std::string CFontDeclarations::BuildResourcesXml() const
{
    // One surface per distinct path, sorted by path; where atlases share a path, the last in
    // image-id order supplies the size.
    std::map<std::string, const AtlasDeclarationEntry*> byPath;
    for (const auto& [id, atlas] : m_Atlases)
        byPath[atlas.path] = &atlas;

    misc::CXmlWriter writer;
    {
        misc::CXmlElement root(writer, "resources");
        {
            misc::CXmlElement surfaces(root, "surfaces");
            for (const auto& [path, atlas] : byPath) {
                misc::CXmlElement surface(surfaces, "surface");
                surface.AttrEscaped("path", atlas->path);
                surface.Attr("width", atlas->width);
                surface.Attr("height", atlas->height);
            }
        }
        misc::CXmlElement group(root, "group");
        group.Attr("id", kGroupId);
        for (const auto& [id, atlas] : m_Atlases) {
            misc::CXmlElement image(group, "image");
            image.AttrEscaped("id", atlas.image);
            image.AttrEscaped("path", atlas.path);
            misc::CXmlElement part(image, "part");
            part.Attr("rect_x", 0);
            part.Attr("rect_y", 0);
            part.Attr("rect_w", atlas.width);
            part.Attr("rect_h", atlas.height);
        }
    }
    std::string text;
    writer.GetText(text);
    return text;
}

void CFontDeclarations::AddTo(CFileOutputs& outputs, const std::string& folder) const
{
    outputs.Add(folder + "/" + kFontsFile, BuildFontsXml());
    outputs.Add(folder + "/" + kResourcesFile, BuildResourcesXml());
}

bool CFontDeclarations::Save(const std::string& folder)
{
    CFileOutputs outputs;
    // Both files go into one CFileOutputs, and a failure's message is left in m_Error.
    AddTo(outputs, folder);
    return outputs.Write(m_Error);
}

} // namespace zq::tools
