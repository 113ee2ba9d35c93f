#pragma once

#include "engine/anim/ClipBlock.h"
#include "engine/anim/ClipObjectBase.h"
#include "engine/anim/ClipTypeData.h"
#include "engine/misc/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zq::misc::anim {

// Builds the clips image (see CClipsImage) from clip declarations: every "Clip" element of the files
// parsed becomes one block; a later clip of the same name replaces the earlier one.
//
// Each object's path points, key points and sound points are gathered apart and laid out in that
// order when the object ends, whatever order the XML gives them in. What the image cannot hold is
// refused with a log line on channel "anim" instead of ending the process: points past 255 in one
// object are dropped; a clip whose block would pass 16 MiB is left out; a "Clip" inside a clip and an
// object inside an object are ignored. Attributes are taken only from the element that owns them.
// Main thread only; one object per build.
class CClipsBuilder
{
public:
    static constexpr uint32_t kMaxBlockSize = 16u << 20;
    // Longer attribute values are cut: no stored field or number needs more.
    static constexpr std::size_t kMaxValueLength = 1023;

    CClipsBuilder() = default;
    CClipsBuilder(const CClipsBuilder&) = delete;
    CClipsBuilder& operator=(const CClipsBuilder&) = delete;

    enum class FileResult
    {
        Parsed,
        CannotOpen,
        NotWellFormed, // none of its clips is kept
    };

    // Maps the loose file (not the resource pack) and parses it; failures are logged.
    FileResult ParseFile(const char* path);
    // Parses declarations held in memory; a text the parser refuses adds no clip (false).
    bool ParseText(const char* text, std::size_t length);

    std::size_t GetClipCount() const { return m_Clips.size(); }

    // The exactly sized image of every clip completed so far; false (logged) when it cannot be made.
    bool Finish(std::unique_ptr<uint8_t[]>& image, uint32_t& size) const;

private:
    enum class Element : uint8_t
    {
        Other,
        Clip,
        Object,
        KeyPoint,
        Sound,
        PathPoint,
    };

    static void OnElementStart(void* user, XmlElementRecord* records, int depth);
    static void OnAttribute(void* user, XmlElementRecord* records, int depth, const XmlSlice& name,
                            const XmlSlice& value, bool utf8);
    static void OnElementEnd(void* user, XmlElementRecord* records, int depth);

    void Reset();
    Element StartElement(const std::string& name, int depth);
    void EndElement(int depth);

    void StartClip(int depth);
    void EndClip();
    void StartObject(uint32_t kind);
    void EndObject();
    Element AddPoint(Element element);

    void ClipAttribute(const std::string& name, const char* value);
    void ObjectAttribute(const std::string& name, const char* value);
    void KindAttribute(const std::string& name, const char* value);
    void KeyPointAttribute(const std::string& name, const char* value);
    void SoundAttribute(const std::string& name, const char* value);
    void PathPointAttribute(const std::string& name, const char* value);

    Element m_Elements[CXmlParser::kMaxDepth] = {};

    // The clip being built: its head and the descriptions of its completed objects.
    bool m_ClipOpen = false;
    int m_ClipDepth = -1;
    ClipBlock m_Clip;
    std::vector<uint8_t> m_Objects;
    bool m_ClipTooLarge = false;

    // The object being built.
    bool m_ObjectOpen = false;
    ClipObjectBase m_Object;
    PathTypeData m_Path;
    ImageTypeData m_Image;
    ParticleTypeData m_Particle;
    ClipTypeData m_ClipData;
    TextTypeData m_Text;
    std::vector<PathPoint> m_PathPoints;
    std::vector<ClipObjectBase::KeyPoint> m_KeyPoints;
    std::vector<ClipObjectBase::SoundPoint> m_Sounds;
    bool m_TooManyPathPoints = false;
    bool m_TooManyKeyPoints = false;
    bool m_TooManySounds = false;

    // Completed blocks by name: those of the texts parsed whole, and those of the text being parsed.
    std::map<std::string, std::vector<uint8_t>> m_Clips;
    std::map<std::string, std::vector<uint8_t>> m_Pending;
};

} // namespace zq::misc::anim
