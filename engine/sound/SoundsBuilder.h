#pragma once

#include "engine/misc/XmlParser.h"
#include "engine/sound/SoundRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zq::core {

// Builds the sounds image from the text of "properties/sounds.xml" in one pass of the event parser:
// "SNDS", the record count, then one SoundRecord per "sound" element in document order. A sound takes
// load on demand from the "flags" of the "sound_group" directly around it. Attributes a sound leaves
// out keep the sound classes' defaults. A sound whose file, id or group does not fit its fixed string
// is left out with a log line on channel "sound", so that a cut id can never stand for another sound.
// One object per build.
class CSoundsBuilder {
public:
    // The exactly sized image; false (logged) for XML the parser refuses anywhere, and when there is
    // no memory for the image.
    bool Build(const char* xml, std::size_t length, std::unique_ptr<uint8_t[]>& image, uint32_t& size);

private:
    enum class Kind : uint8_t { Other, Group, Sound };

    static void OnElementStart(void* user, misc::XmlElementRecord* records, int depth);
    static void OnAttribute(void* user, misc::XmlElementRecord* records, int depth, const misc::XmlSlice& name,
                            const misc::XmlSlice& value, bool utf8);
    static void OnElementEnd(void* user, misc::XmlElementRecord* records, int depth);

    void SoundAttribute(SoundRecord& record, const misc::XmlSlice& name, const misc::XmlSlice& value);
    void Refuse(std::size_t index, const char* what, const misc::XmlSlice& value);

    std::vector<SoundRecord> m_Records;
    std::vector<bool> m_Refused;           // by record
    std::vector<uint32_t> m_OnDemand;      // one flag per open "sound_group"
    Kind m_Kinds[misc::CXmlParser::kMaxDepth] = {};
    std::size_t m_Sounds[misc::CXmlParser::kMaxDepth] = {}; // the record of an open "sound", by depth
};

} // namespace zq::core
