#pragma once

#include "engine/anim/ParticleRecord.h"
#include "engine/misc/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zq::graphics {

// Gathers particle declarations from one or more XML texts and makes the particles image of them:
// tag "PAR" + revision 1, the record count, then the ParticleRecord entries sorted by id (equal ids
// keep the order they were read in). Each "particle" element gives a record with the defaults; its
// attributes set their fields, attributes of other elements are ignored.
//
// Values longer than 255 characters are outside the format: such an attribute is ignored with a log
// line on channel "particles". A declaration whose id or texture name does not fit its fixed string
// is left out with a log line, so that a cut name never stands for another. One object per build.
class CParticlesBuilder {
public:
    static constexpr std::size_t kMaxValue = 255;

    // Adds the declarations of one text; a text the parser refuses adds none (false, logged). The
    // name is for log lines.
    bool Parse(const char* xml, std::size_t length, const char* name);

    // The exactly sized image; false (logged) when there is no memory for it.
    bool Finish(std::unique_ptr<uint8_t[]>& image, uint32_t& size);

private:
    static void OnElementStart(void* user, misc::XmlElementRecord* records, int depth);
    static void OnAttribute(void* user, misc::XmlElementRecord* records, int depth, const misc::XmlSlice& name,
                            const misc::XmlSlice& value, bool utf8);

    void SetField(ParticleRecord& record, const misc::XmlSlice& name, const misc::XmlSlice& value);
    void Refuse(const char* what, const misc::XmlSlice& value);

    std::vector<ParticleRecord> m_Records;
    std::vector<bool> m_Refused; // by record
    bool m_HasTarget = false;    // attributes go to the last record
    const char* m_Name = "";
};

} // namespace zq::graphics
