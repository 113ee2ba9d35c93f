/*
 * Turns the sound declarations XML into the binary sounds image. Parser callbacks note each
 * element's kind by depth, add one SoundRecord per sound element and fill it from its attributes.
 * A stack of load-on-demand flags tracks the enclosing sound_group elements. After a complete
 * parse, Build drops refused records, hashes their names and writes an 8-byte header (tag and
 * count) followed by the records.
 */
#include "engine/sound/SoundsBuilder.h"

#include "engine/core/Log.h"
#include "engine/misc/NumberText.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

namespace zq::core {

namespace {

const char kChannel[] = "sound";
constexpr uint32_t kTag = 0x53444E53; // "SNDS"

using misc::ParseFloat;
using misc::ParseInt;

std::string_view View(const misc::XmlSlice& slice)
{
    // The slice is viewed as it is, not copied.
    return std::string_view(slice.data, static_cast<std::size_t>(slice.length));
}

// File names are looked up in the pack as lower case with '/' separators.
std::string PackPath(std::string_view text)
{
    std::string path(text);
    for (char& c : path) {
        // Only ASCII capitals are lowered and other bytes are kept: "Sfx\Boom.WAV" becomes
        // "sfx/boom.wav".
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return path;
}

// Stores the text with its hash; false when it does not fit (nothing is stored then).
template <std::size_t N> bool StoreName(String<char, N>& field, std::string_view text)
{
    // An embedded NUL would cut the name where lookups by text cannot see it.
    if (!String<char, N>::Fits(text.data(), text.size()) || text.find('\0') != std::string_view::npos)
        return false;
    // Fits was checked first, so this copy holds the whole text.
    field = String<char, N>(text.data(), text.size());
    field.ComputeHash();
    return true;
}

} // namespace

bool CSoundsBuilder::Build(const char* xml, std::size_t length, std::unique_ptr<uint8_t[]>& image,
                           uint32_t& size)
{
    // Sounds read before a fault would pass for the whole declarations: nothing is kept.
    if (!misc::CXmlParser::Parse(xml, length, this, OnElementStart, OnAttribute, nullptr, OnElementEnd, nullptr)) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Sound declarations refused: the XML cannot be read");
        return false;
    }

    // Refused records are skipped, so later records move up in the image.
    std::vector<SoundRecord> kept;
    kept.reserve(m_Records.size());
    for (std::size_t i = 0; i < m_Records.size(); ++i) {
        if (m_Refused[i])
            continue;
        // Names the declaration left empty carry their hash too: the image must read back from a
        // cache byte for byte, and a reader may compare it in place.
        SoundRecord& record = kept.emplace_back(m_Records[i]);
        record.file.ComputeHash();
        record.id.ComputeHash();
        record.group.ComputeHash();
    }
    // For example, three records make 8 + 3 * 352 = 1064 bytes; the sum is 64-bit so that it
    // cannot wrap before the check.
    const uint64_t total = 8 + uint64_t(sizeof(SoundRecord)) * kept.size();
    if (total > std::numeric_limits<uint32_t>::max()) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Too many sound declarations: %zu", kept.size());
        return false;
    }
    // The nothrow form yields null instead of throwing, which the next test reports.
    image.reset(new (std::nothrow) uint8_t[total]);
    if (!image) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "No memory for the sounds image");
        return false;
    }
    // The header words are copied in the machine's own byte order.
    const uint32_t header[2] = {kTag, static_cast<uint32_t>(kept.size())};
    std::memcpy(image.get(), header, sizeof(header));
    if (!kept.empty())
        std::memcpy(image.get() + 8, kept.data(), sizeof(SoundRecord) * kept.size());
    size = static_cast<uint32_t>(total);
    return true;
}

void CSoundsBuilder::OnElementStart(void* user, misc::XmlElementRecord* records, int depth)
{
    auto* self = static_cast<CSoundsBuilder*>(user);
    const std::string_view name(records[depth].name, static_cast<std::size_t>(records[depth].nameLength));
    Kind kind = Kind::Other;
    if (name == "sound") {
        kind = Kind::Sound;
        // The index, not a pointer, is kept because m_Records may reallocate as more sounds are
        // added.
        self->m_Sounds[depth] = self->m_Records.size();
        self->m_Records.emplace_back();
        self->m_Refused.push_back(false);
    } else if (name == "sound_group") {
        kind = Kind::Group;
        // Each group pushes a flag that its end pops, so a sound takes the flag of its innermost
        // group.
        self->m_OnDemand.push_back(0);
    }
    self->m_Kinds[depth] = kind;
}

void CSoundsBuilder::OnAttribute(void* user, misc::XmlElementRecord*, int depth, const misc::XmlSlice& name,
                                 const misc::XmlSlice& value, bool)
{
    auto* self = static_cast<CSoundsBuilder*>(user);
    // Attributes belong to the element just started: those of other elements never reach a sound.
    switch (self->m_Kinds[depth]) {
    case Kind::Sound: {
        const std::size_t index = self->m_Sounds[depth];
        self->SoundAttribute(self->m_Records[index], name, value);
        break;
    }
    case Kind::Group:
        if (View(name) == "flags")
            self->m_OnDemand.back() = View(value).find("load_on_demand") != std::string_view::npos ? 1 : 0;
        break;
    default:
        break;
    }
}

void CSoundsBuilder::OnElementEnd(void* user, misc::XmlElementRecord*, int depth)
{
    auto* self = static_cast<CSoundsBuilder*>(user);
    switch (self->m_Kinds[depth]) {
    case Kind::Sound:
        // The flag is read when the sound closes; outside any group it is 0.
        self->m_Records[self->m_Sounds[depth]].loadOnDemand = self->m_OnDemand.empty() ? 0 : self->m_OnDemand.back();
        break;
    case Kind::Group:
        self->m_OnDemand.pop_back();
        break;
    default:
        break;
    }
    // Clearing the slot stops a closed element's kind from being applied to anything else at this
    // depth.
    self->m_Kinds[depth] = Kind::Other;
}

void CSoundsBuilder::SoundAttribute(SoundRecord& record, const misc::XmlSlice& name, const misc::XmlSlice& value)
{
    const std::string_view key = View(name);
    const std::string_view text = View(value);
    // The record is an element of m_Records, so its position there gives the index that Refuse
    // marks.
    const std::size_t index = static_cast<std::size_t>(&record - m_Records.data());
    if (key == "file") {
        // A refused record stays in the list so that indices hold, and Build leaves it out.
        if (!StoreName(record.file, PackPath(text)))
            Refuse(index, "file", value);
    } else if (key == "id") {
        if (!StoreName(record.id, text))
            Refuse(index, "id", value);
    } else if (key == "group_template") {
        if (!StoreName(record.group, text))
            Refuse(index, "group_template", value);
    } else if (key == "balance") {
        // Numbers are stored as parsed, with no range check here.
        record.balance = ParseFloat(text);
    } else if (key == "volume") {
        record.volume = ParseFloat(text);
    } else if (key == "priority") {
        record.priority = ParseInt(text);
    } else if (key == "repeat") {
        record.repeat = ParseInt(text);
    } else if (key == "max_concurrent_sound_play") {
        record.maxConcurrent = ParseInt(text);
    } else if (key == "concurrent_sound_play_delay") {
        record.minInterval = ParseFloat(text);
    } else if (key == "speed") {
        record.speed = ParseFloat(text);
    }
}

void CSoundsBuilder::Refuse(std::size_t index, const char* what, const misc::XmlSlice& value)
{
    m_Refused[index] = true;
    // At most 120 characters of the value are shown, but its full length is printed.
    const int shown = value.length < 120 ? value.length : 120;
    diag::CLog::Instance().Print(kChannel, diag::LogError,
                                 "Sound declaration %zu left out: its %s \"%.*s\" (%d characters) does not fit its field",
                                 index, what, shown, value.data, value.length);
}

} // namespace zq::core
