/*
 * Builds the particles image from XML texts. Parse runs the XML parser with OnElementStart and
 * OnAttribute as callbacks on this object. Each "particle" element appends a default record and a
 * refused flag, and its attributes reach SetField, which matches them by key into the last record.
 * Finish skips refused records, computes both name hashes, stable-sorts by id, and copies the
 * header and records into one buffer of exact size.
 */
#include "engine/anim/ParticlesBuilder.h"

#include "engine/anim/ParticlesLoader.h"
#include "engine/core/Log.h"
#include "engine/misc/NumberText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace zq::graphics {

namespace {

const char kChannel[] = "particles";

using misc::ParseFloat;
using misc::ParseInt;
using misc::ScanFloat;

// Slices are pointer plus length and are not terminated, so they are read through views.
std::string_view View(const misc::XmlSlice& slice)
{
    return std::string_view(slice.data, static_cast<std::size_t>(slice.length));
}

// As "%f %f ..." scans: the fields up to the first that does not read keep their values.
void ScanFloats(std::string_view text, float* fields, int count)
{
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // The loop stops at count or at the first field that does not read; "1.5 x" with count 2 sets
    // only fields[0].
    for (int i = 0; i < count && ScanFloat(p, end, fields[i]); ++i) {
    }
}

// One signed decimal holding 0xAARRGGBB: -1 is opaque white.
graphics::Color ParseColor(std::string_view text)
{
    return graphics::Color(static_cast<uint32_t>(ParseInt(text)));
}

// Stores the text with its hash; false when it does not fit or holds a NUL (nothing stored then).
bool StoreName(String<char, 88>& field, std::string_view text)
{
    // Both checks come before the assignment, so a refused name leaves the field as it was.
    if (!String<char, 88>::Fits(text.data(), text.size()) || text.find('\0') != std::string_view::npos)
        return false;
    field = String<char, 88>(text.data(), text.size());
    field.ComputeHash();
    return true;
}

} // namespace

bool CParticlesBuilder::Parse(const char* xml, std::size_t length, const char* name)
{
    m_Name = name ? name : "";
    // Cleared so the last element of an earlier text cannot take this text's attributes before its
    // first element.
    m_HasTarget = false;
    // The record count before this text, kept to roll back to if the parse fails.
    const std::size_t before = m_Records.size();
    const bool parsed =
        misc::CXmlParser::Parse(xml, length, this, OnElementStart, OnAttribute, nullptr, nullptr, nullptr);
    m_HasTarget = false;
    if (parsed)
        return true;
    // The declarations read before the fault would pass for the whole file.
    m_Records.resize(before);
    m_Refused.resize(before);
    diag::CLog::Instance().Print(kChannel, diag::LogError, "%s is refused: its XML cannot be read", m_Name);
    return false;
}

bool CParticlesBuilder::Finish(std::unique_ptr<uint8_t[]>& image, uint32_t& size)
{
    std::vector<ParticleRecord> kept;
    kept.reserve(m_Records.size());
    // m_Refused has one entry per record because both grow and shrink together.
    for (std::size_t i = 0; i < m_Records.size(); ++i) {
        if (m_Refused[i])
            continue;
        // An id or texture name left out carries its hash too: the image must read back from a
        // cache byte for byte, and lookups compare it in place.
        ParticleRecord& record = kept.emplace_back(m_Records[i]);
        record.id.ComputeHash();
        record.texId.ComputeHash();
    }
    // Stable, so equal ids keep the order they were read in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ParticleRecord& a, const ParticleRecord& b) { return a.id.Compare(b.id) < 0; });
    // Summed in 64 bits so a large count cannot wrap before the limit check.
    const uint64_t total = CParticlesLoader::kHeaderSize + uint64_t(sizeof(ParticleRecord)) * kept.size();
    if (total > std::numeric_limits<uint32_t>::max()) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Too many particle declarations: %zu", kept.size());
        return false;
    }
    // nothrow turns a failed allocation into a null pointer, which is logged below.
    image.reset(new (std::nothrow) uint8_t[total]);
    if (!image) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "No memory for the particles image");
        return false;
    }
    // Tag then count, two host-order words, filling the header.
    const uint32_t header[2] = {CParticlesLoader::kTag, static_cast<uint32_t>(kept.size())};
    std::memcpy(image.get(), header, sizeof(header));
    // With no records kept, kept.data() may be null, so no copy is made.
    if (!kept.empty())
        std::memcpy(image.get() + CParticlesLoader::kHeaderSize, kept.data(), sizeof(ParticleRecord) * kept.size());
    size = static_cast<uint32_t>(total);
    return true;
}

void CParticlesBuilder::OnElementStart(void* user, misc::XmlElementRecord* records, int depth)
{
    auto* self = static_cast<CParticlesBuilder*>(user);
    const std::string_view name(records[depth].name, static_cast<std::size_t>(records[depth].nameLength));
    // Set on every element start, so attributes of any later element that is not a particle go
    // nowhere.
    self->m_HasTarget = name == "particle";
    if (self->m_HasTarget) {
        self->m_Records.emplace_back();
        // Pushed together with the record, keeping both vectors the same length.
        self->m_Refused.push_back(false);
    }
}

void CParticlesBuilder::OnAttribute(void* user, misc::XmlElementRecord*, int, const misc::XmlSlice& name,
                                    const misc::XmlSlice& value, bool)
{
    auto* self = static_cast<CParticlesBuilder*>(user);
    if (!self->m_HasTarget)
        return;
    // An over-long value leaves the field at its default.
    if (static_cast<std::size_t>(value.length) > kMaxValue) {
        const std::string_view key = View(name);
        diag::CLog::Instance().Print(kChannel, diag::LogError,
                                     "%s: particle declaration %zu: the value of \"%.*s\" is longer than %zu "
                                     "characters and is ignored",
                                     self->m_Name, self->m_Records.size() - 1, static_cast<int>(key.size()),
                                     key.data(), kMaxValue);
        return;
    }
    // back() exists: m_HasTarget is only true after a record was appended.
    self->SetField(self->m_Records.back(), name, value);
}

void CParticlesBuilder::SetField(ParticleRecord& record, const misc::XmlSlice& name, const misc::XmlSlice& value)
{
    const std::string_view key = View(name);
    const std::string_view text = View(value);
    struct FloatField {
        const char* key;
        float ParticleRecord::*field;
    };
    // Keys are compared exactly; a key that is not listed falls through to the branches below.
    static const FloatField kFloats[] = {
        {"direction", &ParticleRecord::direction},
        {"spread", &ParticleRecord::spread},
        {"start_speed_max", &ParticleRecord::startSpeedMax},
        {"start_speed_min", &ParticleRecord::startSpeedMin},
        {"rad_acc_max", &ParticleRecord::radAccMax},
        {"rad_acc_min", &ParticleRecord::radAccMin},
        {"tang_acc_max", &ParticleRecord::tangAccMax},
        {"tang_acc_min", &ParticleRecord::tangAccMin},
        {"grav_max", &ParticleRecord::gravMax},
        {"grav_min", &ParticleRecord::gravMin},
        {"wind_max", &ParticleRecord::windMax},
        {"wind_min", &ParticleRecord::windMin},
        {"life_time_max", &ParticleRecord::lifeTimeMax},
        {"life_time_min", &ParticleRecord::lifeTimeMin},
        {"emission", &ParticleRecord::emission},
        {"system_life_time", &ParticleRecord::systemLifeTime},
        {"wind_direction", &ParticleRecord::windDirection},
        {"emiter_angle", &ParticleRecord::emiterAngle},
    };
    for (const FloatField& f : kFloats) {
        if (key == f.key) {
            record.*f.field = ParseFloat(text);
            return;
        }
    }
    struct ColorField {
        const char* key;
        graphics::Color ParticleRecord::*field;
    };
    static const ColorField kColors[] = {
        {"start_color", &ParticleRecord::startColor}, {"mid_color", &ParticleRecord::midColor},
        {"end_color", &ParticleRecord::endColor},     {"var_color", &ParticleRecord::varColor},
        {"base_var_color", &ParticleRecord::baseVarColor},
    };
    for (const ColorField& f : kColors) {
        if (key == f.key) {
            record.*f.field = ParseColor(text);
            return;
        }
    }
    // Keys that match nothing are ignored without a log line.
    if (key == "id") {
        if (!StoreName(record.id, text))
            Refuse("id", value);
    } else if (key == "tex_id") {
        if (!StoreName(record.texId, text))
            Refuse("tex_id", value);
    } else if (key == "pos") {
        ScanFloats(text, record.pos, 2);
    } else if (key == "emiter_size") {
        ScanFloats(text, record.emiterSize, 2);
    } else if (key == "spin") {
        // spin and size read up to five numbers each; pos and emiter_size read two.
        ScanFloats(text, record.spin, 5);
    } else if (key == "size") {
        ScanFloats(text, record.size, 5);
    } else if (key == "max_life_particles") {
        record.maxLifeParticles = ParseInt(text);
    } else if (key == "flags") {
        record.flags = ParseInt(text);
    } else if (key == "emiter_type") {
        record.emiterType = ParseInt(text);
    }
}

void CParticlesBuilder::Refuse(const char* what, const misc::XmlSlice& value)
{
    // The record stays in m_Records so indices keep matching; Finish leaves it out.
    m_Refused.back() = true;
    diag::CLog::Instance().Print(kChannel, diag::LogError,
                                 "%s: particle declaration %zu left out: its %s \"%.*s\" does not fit its field",
                                 m_Name, m_Records.size() - 1, what, value.length, value.data);
}

} // namespace zq::graphics
