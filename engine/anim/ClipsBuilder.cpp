/*
 * Builds the clips image from clip declaration text. The XML parser calls back per element and
 * attribute: StartElement classifies each element and stores its role by depth, attributes fill
 * the open clip, object or point, and EndElement closes objects and clips. A closed object is
 * appended as raw bytes: common part, kind data, path points, key points, then sounds. A closed
 * clip becomes a block in m_Pending, which ParseText moves into m_Clips only when the whole text
 * parsed. Finish lays out the header, a name-sorted directory and the blocks, then checks the
 * result.
 */
#include "engine/anim/ClipsBuilder.h"

#include "engine/anim/ClipDirectoryEntry.h"
#include "engine/anim/ClipValues.h"
#include "engine/anim/ClipsImage.h"
#include "engine/core/Log.h"
#include "engine/core/MapFile.h"
#include "engine/misc/TextConvert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zq::misc::anim {

namespace {

const char kChannel[] = "anim";

// Copies the struct's bytes as they lie in memory, so the records keep the host's layout and byte
// order.
void Append(std::vector<uint8_t>& bytes, const void* data, std::size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

bool IsObjectName(const std::string& name)
{
    return name == "image" || name == "particle" || name == "clip" || name == "text";
}

// Anything not matched falls through to KindText; StartElement calls this only for names it has
// already accepted, so "text" is what lands there.
uint32_t KindOf(const std::string& name)
{
    if (name == "path")
        return ClipObjectBase::KindPath;
    if (name == "image")
        return ClipObjectBase::KindImage;
    if (name == "particle")
        return ClipObjectBase::KindParticle;
    if (name == "clip")
        return ClipObjectBase::KindClip;
    return ClipObjectBase::KindText;
}

// The pair starts from the current values, so "3" sets a to 3 and leaves b as it was.
void ParsePair(const char* value, float& a, float& b)
{
    float pair[2] = {a, b};
    ParseClipFloats(value, pair, 2);
    a = pair[0];
    b = pair[1];
}

} // namespace

CClipsBuilder::FileResult CClipsBuilder::ParseFile(const char* path)
{
    diag::CLog& log = diag::CLog::Instance();
    std::size_t size = 0;
    // The mapping lives only for the parse and is released whatever the parse returns.
    const uint8_t* data = core::MapFileA(path, &size);
    if (!data) {
        log.Print(kChannel, diag::LogError, "Can't load clip: '%s'", path);
        return FileResult::CannotOpen;
    }
    const bool parsed = ParseText(reinterpret_cast<const char*>(data), size);
    core::UnmapFile(data);
    if (!parsed) {
        log.Print(kChannel, diag::LogError, "Clip file '%s' is not well-formed: none of its clips is kept", path);
        return FileResult::NotWellFormed;
    }
    log.Print(kChannel, diag::LogTrace, "Loaded clip: '%s'", path);
    return FileResult::Parsed;
}

bool CClipsBuilder::ParseText(const char* text, std::size_t length)
{
    // Clears any clip or object state left by an earlier call, so a fresh text does not start
    // inside an old clip.
    Reset();
    m_Pending.clear();
    const bool parsed =
        CXmlParser::Parse(text, length, this, OnElementStart, OnAttribute, nullptr, OnElementEnd, nullptr);
    // A clip the text left open is not stored; nor is any clip of a text the parser refused, since
    // the clips before the fault would pass for the whole file (and replace older ones).
    Reset();
    // A later clip of the same name, from this text or from an earlier one, replaces the stored
    // block.
    if (parsed) {
        for (auto& [name, block] : m_Pending)
            m_Clips[name] = std::move(block);
    }
    m_Pending.clear();
    return parsed;
}

void CClipsBuilder::Reset()
{
    // Each depth slot starts as Other, so attributes of elements the builder does not know are
    // dropped.
    std::fill(std::begin(m_Elements), std::end(m_Elements), Element::Other);
    m_ClipOpen = false;
    m_ClipDepth = -1;
    m_ObjectOpen = false;
    m_Objects.clear();
}

void CClipsBuilder::OnElementStart(void* user, XmlElementRecord* records, int depth)
{
    auto* self = static_cast<CClipsBuilder*>(user);
    const XmlElementRecord& record = records[depth];
    self->m_Elements[depth] = self->StartElement(std::string(record.name, record.nameLength), depth);
}

void CClipsBuilder::OnAttribute(void* user, XmlElementRecord*, int depth, const XmlSlice& name,
                                const XmlSlice& value, bool)
{
    auto* self = static_cast<CClipsBuilder*>(user);
    const Element element = self->m_Elements[depth];
    if (element == Element::Other)
        return;
    const std::string key(name.data, static_cast<std::size_t>(name.length));
    // Values longer than kMaxValueLength are cut before parsing.
    const std::string text(value.data, std::min(static_cast<std::size_t>(value.length), kMaxValueLength));
    switch (element) {
    case Element::Clip:
        self->ClipAttribute(key, text.c_str());
        break;
    case Element::Object:
        self->ObjectAttribute(key, text.c_str());
        break;
    case Element::KeyPoint:
        self->KeyPointAttribute(key, text.c_str());
        break;
    case Element::Sound:
        self->SoundAttribute(key, text.c_str());
        break;
    case Element::PathPoint:
        self->PathPointAttribute(key, text.c_str());
        break;
    default:
        break;
    }
}

void CClipsBuilder::OnElementEnd(void* user, XmlElementRecord*, int depth)
{
    static_cast<CClipsBuilder*>(user)->EndElement(depth);
}

CClipsBuilder::Element CClipsBuilder::StartElement(const std::string& name, int depth)
{
    diag::CLog& log = diag::CLog::Instance();
    if (name == "Clip") {
        // The nested Clip element itself is ignored; the outer clip stays open.
        if (m_ClipOpen) {
            log.Print(kChannel, diag::LogWarning, "A clip declared inside clip '%s' is ignored",
                      m_Clip.name.c_str());
            return Element::Other;
        }
        StartClip(depth);
        return Element::Clip;
    }
    if (!m_ClipOpen)
        return Element::Other;
    // A path is an object only as a direct child of its clip.
    if (IsObjectName(name) || (name == "path" && depth == m_ClipDepth + 1)) {
        if (m_ObjectOpen) {
            log.Print(kChannel, diag::LogWarning, "Clip '%s': a %s inside object '%s' is ignored",
                      m_Clip.name.c_str(), name.c_str(), m_Object.id.c_str());
            return Element::Other;
        }
        StartObject(KindOf(name));
        return Element::Object;
    }
    if (name == "kp" || name == "sd") {
        if (!m_ObjectOpen) {
            log.Print(kChannel, diag::LogWarning, "Clip '%s': a \"%s\" outside any object is ignored",
                      m_Clip.name.c_str(), name.c_str());
            return Element::Other;
        }
        // A full object returns Other here, so the extra point's attributes are skipped too.
        return AddPoint(name == "kp" ? Element::KeyPoint : Element::Sound);
    }
    // A "p" counts as a path point only while a path object is open.
    if (name == "p" && m_ObjectOpen && m_Object.kind == ClipObjectBase::KindPath)
        return AddPoint(Element::PathPoint);
    return Element::Other;
}

void CClipsBuilder::EndElement(int depth)
{
    const Element element = m_Elements[depth];
    // The slot is reset so a later sibling at the same depth does not inherit this role.
    m_Elements[depth] = Element::Other;
    if (element == Element::Object)
        EndObject();
    else if (element == Element::Clip)
        EndClip();
}

void CClipsBuilder::StartClip(int depth)
{
    m_ClipOpen = true;
    m_ClipDepth = depth;
    m_Clip = ClipBlock();
    m_Objects.clear();
    // The too-large flag and the object bytes belong to one clip and start fresh for each.
    m_ClipTooLarge = false;
    m_ObjectOpen = false;
}

void CClipsBuilder::EndClip()
{
    m_ClipOpen = false;
    m_ClipDepth = -1;
    m_ObjectOpen = false;
    if (m_ClipTooLarge) {
        diag::CLog::Instance().Print(kChannel, diag::LogError,
                                     "Clip '%s' is left out: its block would pass %u MiB",
                                     m_Clip.name.c_str(), kMaxBlockSize >> 20);
        return;
    }
    // The head, the descriptions and the end marker, which the zero fill provides.
    std::vector<uint8_t> block(ClipBlock::kMinSize + m_Objects.size(), 0);
    // The block's own length is set before the head is copied, so the stored head carries it.
    m_Clip.size = static_cast<uint32_t>(block.size());
    std::memcpy(block.data(), &m_Clip, sizeof(m_Clip));
    if (!m_Objects.empty())
        std::memcpy(block.data() + ClipBlock::kHeaderSize, m_Objects.data(), m_Objects.size());
    // Within one text, a later clip with the same name replaces this block in m_Pending.
    m_Pending[m_Clip.name.c_str()] = std::move(block);
    m_Objects.clear();
}

void CClipsBuilder::StartObject(uint32_t kind)
{
    m_ObjectOpen = true;
    // All kind data is reset, whatever the kind, so nothing from the previous object leaks into
    // this one.
    m_Object = ClipObjectBase();
    m_Object.kind = kind;
    m_Path = PathTypeData();
    m_Image = ImageTypeData();
    m_Particle = ParticleTypeData();
    m_ClipData = ClipTypeData();
    m_Text = TextTypeData();
    m_PathPoints.clear();
    m_KeyPoints.clear();
    m_Sounds.clear();
    m_TooManyPathPoints = m_TooManyKeyPoints = m_TooManySounds = false;
}

CClipsBuilder::Element CClipsBuilder::AddPoint(Element element)
{
    bool* tooMany = nullptr;
    std::size_t count = 0;
    switch (element) {
    case Element::KeyPoint:
        tooMany = &m_TooManyKeyPoints;
        count = m_KeyPoints.size();
        break;
    case Element::Sound:
        tooMany = &m_TooManySounds;
        count = m_Sounds.size();
        break;
    default:
        tooMany = &m_TooManyPathPoints;
        count = m_PathPoints.size();
        break;
    }
    // The counts are bytes of the description.
    if (count >= ClipObjectBase::kMaxPoints) {
        *tooMany = true;
        return Element::Other;
    }
    // A vector grows only here, after the cap check, so the attribute handlers can always use
    // back().
    if (element == Element::KeyPoint)
        m_KeyPoints.emplace_back();
    else if (element == Element::Sound)
        m_Sounds.emplace_back();
    else
        m_PathPoints.emplace_back();
    return element;
}

void CClipsBuilder::EndObject()
{
    m_ObjectOpen = false;
    diag::CLog& log = diag::CLog::Instance();
    const char* clip = m_Clip.name.c_str();
    const char* id = m_Object.id.c_str();
    if (m_TooManyPathPoints)
        log.Print(kChannel, diag::LogError,
                  "Clip '%s': path '%s' has more than 255 points, the rest are ignored", clip, id);
    if (m_TooManyKeyPoints)
        log.Print(kChannel, diag::LogError,
                  "Clip '%s': object '%s' has more than 255 key points, the rest are ignored", clip, id);
    if (m_TooManySounds)
        log.Print(kChannel, diag::LogError,
                  "Clip '%s': object '%s' has more than 255 sound points, the rest are ignored", clip, id);

    const void* typeData = nullptr;
    std::size_t typeSize = 0;
    switch (m_Object.kind) {
    case ClipObjectBase::KindPath:
        // pointCount fits its byte because AddPoint capped the point vector.
        m_Path.pointCount = static_cast<uint8_t>(m_PathPoints.size());
        typeData = &m_Path;
        typeSize = sizeof(m_Path);
        break;
    case ClipObjectBase::KindImage:
        typeData = &m_Image;
        typeSize = sizeof(m_Image);
        break;
    case ClipObjectBase::KindParticle:
        typeData = &m_Particle;
        typeSize = sizeof(m_Particle);
        break;
    case ClipObjectBase::KindClip:
        typeData = &m_ClipData;
        typeSize = sizeof(m_ClipData);
        break;
    default:
        typeData = &m_Text;
        typeSize = sizeof(m_Text);
        break;
    }
    m_Object.keyCount = static_cast<uint8_t>(m_KeyPoints.size());
    m_Object.soundCount = static_cast<uint8_t>(m_Sounds.size());
    const std::size_t pointsSize = sizeof(PathPoint) * m_PathPoints.size();
    const std::size_t keysSize = sizeof(ClipObjectBase::KeyPoint) * m_KeyPoints.size();
    const std::size_t soundsSize = sizeof(ClipObjectBase::SoundPoint) * m_Sounds.size();
    // Take a path with 3 points and 2 key points: its size is sizeof(ClipObjectBase) + 4 + 72 +
    // twice the size of a KeyPoint.
    const std::size_t size = sizeof(m_Object) + typeSize + pointsSize + keysSize + soundsSize;
    // The size is stored in the record before it is appended, so each description carries its own
    // length.
    m_Object.size = static_cast<uint32_t>(size);

    // Once a clip has overflowed, its later objects are still closed and logged but add no bytes.
    if (m_ClipTooLarge)
        return;
    // The limit counts the block's fixed part as well as every object already appended.
    if (ClipBlock::kMinSize + m_Objects.size() + size > kMaxBlockSize) {
        m_ClipTooLarge = true;
        // The bytes gathered so far are dropped at once, since EndClip will leave the whole clip
        // out.
        m_Objects.clear();
        return;
    }
    Append(m_Objects, &m_Object, sizeof(m_Object));
    Append(m_Objects, typeData, typeSize);
    if (pointsSize)
        Append(m_Objects, m_PathPoints.data(), pointsSize);
    if (keysSize)
        Append(m_Objects, m_KeyPoints.data(), keysSize);
    if (soundsSize)
        Append(m_Objects, m_Sounds.data(), soundsSize);
}

void CClipsBuilder::ClipAttribute(const std::string& name, const char* value)
{
    if (name == "id") {
        // The name is still stored, cut by ClipString to what the 88-char string holds.
        if (!String<char, 88>::Fits(value))
            diag::CLog::Instance().Print(kChannel, diag::LogWarning,
                                         "Clip name '%s' is longer than 87 characters and is cut", value);
        m_Clip.name = ClipString<88>(value);
    } else if (name == "x") {
        m_Clip.x = ParseClipFloat(value);
    } else if (name == "y") {
        m_Clip.y = ParseClipFloat(value);
    } else if (name == "w") {
        m_Clip.w = ParseClipFloat(value);
    } else if (name == "h") {
        m_Clip.h = ParseClipFloat(value);
    }
}

void CClipsBuilder::ObjectAttribute(const std::string& name, const char* value)
{
    ClipObjectBase& o = m_Object;
    if (name == "id")
        o.id = ClipString<88>(value);
    else if (name == "p")
        ParsePair(value, o.x, o.y);
    else if (name == "py")
        ParseClipFloats(value, o.contour, 8);
    else if (name == "a")
        o.angle = ParseClipFloat(value);
    else if (name == "c")
        o.color = ParseClipColor(value);
    else if (name == "flip")
        o.flip = static_cast<uint32_t>(ParseClipInteger(value));
    else if (name == "uflags")
        o.userFlags = static_cast<uint32_t>(ParseClipInteger(value));
    else if (name == "at")
        o.animationType = ParseClipInteger(value);
    else if (name == "ad")
        o.animationDirection = ParseClipInteger(value);
    else if (name == "path")
        o.path = ClipString<88>(value);
    else if (name == "snap")
        o.snap = ParseClipBool(value);
    else if (name == "add_b")
        o.additive = ParseClipBool(value);
    else if (name == "vis")
        o.visible = ParseClipBool(value);
    else
        KindAttribute(name, value);
}

void CClipsBuilder::KindAttribute(const std::string& name, const char* value)
{
    switch (m_Object.kind) {
    case ClipObjectBase::KindPath:
        if (name == "closed")
            m_Path.closed = ParseClipInteger(value) != 0;
        break;
    case ClipObjectBase::KindImage:
        if (name == "i_id")
            m_Image.texture = ClipString<88>(value);
        break;
    case ClipObjectBase::KindParticle:
        if (name == "p_id")
            m_Particle.declaration = ClipString<88>(value);
        else if (name == "adv_time")
            m_Particle.advanceTime = ParseClipInteger(value);
        else if (name == "fix_emit")
            m_Particle.fixedEmission = ParseClipBool(value);
        else if (name == "scale")
            m_Particle.scale = ParseClipBool(value);
        break;
    case ClipObjectBase::KindClip:
        if (name == "clip_id")
            m_ClipData.clip = ClipString<88>(value);
        break;
    default: {
        TextTypeData& t = m_Text;
        if (name == "ft") {
            t.font = ClipString<88>(value);
        } else if (name == "tx_fl") {
            t.flags = static_cast<uint32_t>(ParseClipInteger(value));
        } else if (name == "bnd") {
            // Starting from the current bounds lets a short value such as "1 2" change only x and
            // y.
            float bounds[4] = {t.x, t.y, t.w, t.h};
            ParseClipFloats(value, bounds, 4);
            t.x = bounds[0];
            t.y = bounds[1];
            t.w = bounds[2];
            t.h = bounds[3];
        } else if (name == "bk") {
            t.background = ClipString<88>(value);
        } else if (name == "bk_c") {
            t.backgroundColor = ParseClipColor(value);
        } else if (name == "ins") {
            ParseClipFloats(value, t.margins, 4);
        } else if (name == "tx") {
            // The text is converted from UTF-8 to ANSI before it is stored in the 56-char string.
            t.text = ClipString<56>(Utf8ToAnsi(value).c_str());
        }
        break;
    }
    }
}

void CClipsBuilder::KeyPointAttribute(const std::string& name, const char* value)
{
    // back() is the point AddPoint just added; attributes of a point over the cap never get here.
    ClipObjectBase::KeyPoint& k = m_KeyPoints.back();
    if (name == "t")
        k.time = ParseClipInteger(value);
    else if (name == "itpl")
        k.interpolate = ParseClipBool(value);
    else if (name == "p")
        ParsePair(value, k.x, k.y);
    else if (name == "k")
        k.pathParameter = ParseClipFloat(value);
    else if (name == "py")
        ParseClipFloats(value, k.contour, 8);
    else if (name == "a")
        k.angle = ParseClipFloat(value);
    else if (name == "c")
        k.color = ParseClipColor(value);
    else if (name == "fl")
        k.flip = static_cast<uint32_t>(ParseClipInteger(value));
    else if (name == "cf")
        k.customFlags = static_cast<uint32_t>(ParseClipInteger(value));
}

void CClipsBuilder::SoundAttribute(const std::string& name, const char* value)
{
    ClipObjectBase::SoundPoint& s = m_Sounds.back();
    if (name == "k")
        s.key = ParseClipInteger(value);
    else if (name == "id")
        s.id = ClipString<88>(value);
}

void CClipsBuilder::PathPointAttribute(const std::string& name, const char* value)
{
    PathPoint& p = m_PathPoints.back();
    if (name == "p1")
        ParsePair(value, p.x1, p.y1);
    else if (name == "p2")
        ParsePair(value, p.x2, p.y2);
    else if (name == "a")
        ParsePair(value, p.ax, p.ay);
}

bool CClipsBuilder::Finish(std::unique_ptr<uint8_t[]>& image, uint32_t& size) const
{
    diag::CLog& log = diag::CLog::Instance();
    const uint64_t count = m_Clips.size();
    // The total is summed in 64 bits, so a sum past 4 GiB is caught before any 32-bit cast.
    uint64_t total = CClipsImage::kHeaderSize + sizeof(ClipDirectoryEntry) * count;
    for (const auto& clip : m_Clips)
        total += clip.second.size();
    if (total > UINT32_MAX) {
        log.Print(kChannel, diag::LogError, "Clip declarations do not fit a 4 GiB image");
        return false;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[total]);
    if (!bytes) {
        log.Print(kChannel, diag::LogError, "No memory for the clips image");
        return false;
    }
    // The header is two 32-bit words, the tag and the clip count; the directory follows at
    // kHeaderSize.
    const uint32_t header[2] = {CClipsImage::kTag, static_cast<uint32_t>(count)};
    std::memcpy(bytes.get(), header, sizeof(header));
    std::vector<ClipDirectoryEntry> directory;
    directory.reserve(m_Clips.size());
    // The blocks start right after the directory, in the order m_Clips yields them.
    uint32_t offset = static_cast<uint32_t>(CClipsImage::kHeaderSize + sizeof(ClipDirectoryEntry) * count);
    for (const auto& [name, block] : m_Clips) {
        ClipDirectoryEntry entry;
        entry.name = ClipString<88>(name.c_str());
        entry.offset = offset;
        directory.push_back(entry);
        std::memcpy(bytes.get() + offset, block.data(), block.size());
        offset += static_cast<uint32_t>(block.size());
    }
    // Each entry keeps the offset it was given, so sorting reorders the directory but never moves
    // a block.
    std::sort(
        directory.begin(), directory.end(),
        [](const ClipDirectoryEntry& a, const ClipDirectoryEntry& b) { return a.name.Compare(b.name) < 0; });
    if (!directory.empty())
        std::memcpy(bytes.get() + CClipsImage::kHeaderSize, directory.data(),
                    sizeof(ClipDirectoryEntry) * directory.size());

    std::string reason;
    // The finished bytes are checked before they are handed out; image and size change only on
    // success.
    if (!CClipsImage::Check(bytes.get(), total, reason)) {
        log.Print(kChannel, diag::LogError, "The clips image built from the declarations is not sound: %s",
                  reason.c_str());
        return false;
    }
    image = std::move(bytes);
    size = static_cast<uint32_t>(total);
    return true;
}

} // namespace zq::misc::anim
