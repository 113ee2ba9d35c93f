/*
 * Turns the texture declarations XML into one flat textures image by feeding parser callbacks into
 * a 16 MiB working buffer. Surface records come first, right after the header, and are sorted by
 * path once the first group or image starts; group records follow, each pointing at its parent by
 * offset. Each image element gathers a TextureInfo, parts and frame lists, and at its end becomes
 * a block in a name-ordered map. Finish lays out the header, one index entry per texture, then the
 * blocks, copies them into an exact-size shared buffer and keeps it only if CTexturesImage::Check
 * passes.
 */
#include "engine/graphics/TexturesBuilder.h"

#include "engine/core/Log.h"
#include "engine/graphics/GroupRecord.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/PVRImage.h"
#include "engine/graphics/SurfaceRecord.h"
#include "engine/graphics/TextureIndexEntry.h"
#include "engine/graphics/TexturesImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace zq::graphics {

namespace {

const char kChannel[] = "texman";

void Log(int level, const char* format, const char* a = "", const char* b = "")
{
    diag::CLog::Instance().Print(kChannel, level, format, a, b);
}

bool NameIs(const char* name, int length, const char* expected)
{
    // The parser's name is unterminated, so the length is compared first and "surface" cannot
    // match "surfaces".
    return static_cast<size_t>(length) == std::strlen(expected) && std::memcmp(name, expected, length) == 0;
}

std::string ToString(const misc::XmlSlice& slice)
{
    return std::string(slice.data, static_cast<size_t>(slice.length));
}

// A decimal integer at the start of the text (leading blanks and a sign allowed), like atoi but
// saturating instead of overflowing.
int64_t ParseInteger(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        // Digits stop adding once the value reaches 2^40, so even a 20-digit number stays below
        // 2^44 and then clamps.
        if (value < (int64_t(1) << 40))
            value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

int64_t Clamp(int64_t value, int64_t low, int64_t high)
{
    return value < low ? low : value > high ? high : value;
}

uint16_t ParseU16(const misc::XmlSlice& value)
{
    // Negative values clamp to 0 and large ones to the type's maximum: "-5" gives 0, "70000" gives
    // 65535.
    return static_cast<uint16_t>(Clamp(ParseInteger(value.data, value.data + value.length), 0, 0xFFFF));
}

uint8_t ParseU8(const misc::XmlSlice& value)
{
    return static_cast<uint8_t>(Clamp(ParseInteger(value.data, value.data + value.length), 0, 0xFF));
}

// The numbers of a list split at commas and blanks, each handed to the store until it refuses.
// Returns how many were given; more than max sets *tooMany.
template <typename Store>
uint32_t ParseList(const misc::XmlSlice& value, uint32_t max, bool* tooMany, Store store)
{
    const char* p = value.data;
    const char* end = value.data + value.length;
    uint32_t count = 0;
    while (p < end) {
        while (p < end && (*p == ',' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        const char* start = p;
        while (p < end && !(*p == ',' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        // This test runs only after a number is found, so tooMany is set only when a number beyond
        // max exists, not for trailing separators.
        if (count == max) {
            *tooMany = true;
            break;
        }
        store(count++, ParseInteger(start, p));
    }
    return count;
}

// "once" 1 ... "backward pingpong" 5, compared without case over the length of the value, so a
// value that begins a name selects the first such name; 0 for anything else.
uint32_t ParseAnimationType(const misc::XmlSlice& value)
{
    static const char* const kNames[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};
    const size_t length = static_cast<size_t>(value.length);
    // "back" matches "backward loop" first and gives 4, and "ping" gives 3; "loops" is longer than
    // "loop" and matches nothing, giving 0.
    for (uint32_t i = 0; i < 5; ++i) {
        if (length <= std::strlen(kNames[i]) && strncasecmp(value.data, kNames[i], length) == 0)
            return i + 1;
    }
    return 0;
}

bool IsPVRPath(const char* path)
{
    // Matches ".pvr" anywhere in the path, not only at its end.
    return std::strstr(path, ".pvr") != nullptr;
}

} // namespace

CTexturesBuilder::CTexturesBuilder()
{
    // calloc: the pages of the 16 MiB working image are only touched as far as it is used.
    m_Image = static_cast<uint8_t*>(std::calloc(kImageSize, 1));
}

CTexturesBuilder::~CTexturesBuilder()
{
    std::free(m_Image);
}

bool CTexturesBuilder::Build(const char* xml, std::size_t length, std::shared_ptr<uint8_t[]>& image,
                             uint32_t& size)
{
    // The constructor's calloc may have failed; nothing can be built without the working image.
    if (!m_Image) {
        Log(diag::LogError, "No memory for the textures image");
        return false;
    }
    // Textures read before a fault would pass for the whole declarations: nothing is kept.
    if (!misc::CXmlParser::Parse(xml, length, this, OnElementStart, OnAttribute, nullptr, OnElementEnd, nullptr)) {
        Log(diag::LogError, "Texture declarations refused: the XML cannot be read");
        return false;
    }
    return Finish(image, size);
}

void CTexturesBuilder::OnElementStart(void* user, misc::XmlElementRecord* records, int depth)
{
    static_cast<CTexturesBuilder*>(user)->StartElement(records, depth);
}

void CTexturesBuilder::OnAttribute(void* user, misc::XmlElementRecord*, int depth, const misc::XmlSlice& name,
                                   const misc::XmlSlice& value, bool)
{
    auto* self = static_cast<CTexturesBuilder*>(user);
    const std::string key = ToString(name);
    // Attributes are routed by the kind StartElement recorded for this depth, so a refused element
    // (Other) has its attributes dropped.
    switch (self->m_Kinds[depth]) {
    case Kind::Surface:
        self->SurfaceAttribute(key, value);
        break;
    case Kind::Group:
        self->GroupAttribute(key, value);
        break;
    case Kind::Image:
        self->ImageAttribute(key, value);
        break;
    case Kind::Part:
        self->PartAttribute(key, value);
        break;
    default:
        break; // other elements' attributes are not declarations
    }
}

void CTexturesBuilder::OnElementEnd(void* user, misc::XmlElementRecord*, int depth)
{
    static_cast<CTexturesBuilder*>(user)->EndElement(depth);
}

bool CTexturesBuilder::Reserve(uint32_t bytes)
{
    // The sum is taken in 64 bits so it cannot wrap; once full, the builder stays full, later
    // records are refused, the error is logged once, and Finish fails.
    if (!m_Full && uint64_t(m_End) + bytes <= kImageSize)
        return true;
    if (!m_Full)
        Log(diag::LogError, "Texture declarations do not fit the 16 MiB textures image");
    m_Full = true;
    return false;
}

SurfaceRecord* CTexturesBuilder::SurfaceAt(uint32_t offset)
{
    return reinterpret_cast<SurfaceRecord*>(m_Image + offset);
}

void CTexturesBuilder::CloseSurfaces()
{
    // Runs once: the first group, image or Finish sorts the records; later calls return at once,
    // since image path lookups store record offsets that must not move.
    if (m_DeclarationsStarted)
        return;
    m_DeclarationsStarted = true;
    SurfaceRecord* first = SurfaceAt(CTexturesImage::kHeaderSize);
    // Stable sort through a copy, so records with equal paths keep declaration order and a path
    // lookup finds the earliest.
    std::vector<SurfaceRecord> sorted(first, first + m_SurfaceCount);
    std::stable_sort(sorted.begin(), sorted.end(), [](const SurfaceRecord& a, const SurfaceRecord& b) {
        return a.path.Compare(b.path) < 0;
    });
    std::copy(sorted.begin(), sorted.end(), first);
}

void CTexturesBuilder::StartElement(misc::XmlElementRecord* records, int depth)
{
    const misc::XmlElementRecord& record = records[depth];
    Kind kind = Kind::Other;
    bool insideImage = false;
    // Groups and images nested anywhere inside an image are not declarations.
    for (int d = 0; d < depth; ++d)
        insideImage = insideImage || m_Kinds[d] == Kind::Image;

    // Surface records are accepted only as children of a top-level surfaces element and before any
    // group or image, which keeps them contiguous after the header, as CloseSurfaces and the path
    // lookups assume.
    if (depth == 1 && NameIs(record.name, record.nameLength, "surfaces")) {
        kind = Kind::Surfaces;
    } else if (NameIs(record.name, record.nameLength, "surface")) {
        if (depth == 2 && m_Kinds[1] == Kind::Surfaces) {
            if (m_DeclarationsStarted) {
                Log(diag::LogError, "A surface declared after the first group or image is ignored");
            } else if (Reserve(sizeof(SurfaceRecord))) {
                new (m_Image + m_End) SurfaceRecord();
                // m_CurrentSurface keeps the record's offset for its attributes until the element
                // ends.
                m_CurrentSurface = m_End;
                m_End += sizeof(SurfaceRecord);
                ++m_SurfaceCount;
                kind = Kind::Surface;
            }
        }
    } else if (NameIs(record.name, record.nameLength, "group")) {
        if (!insideImage) {
            CloseSurfaces();
            if (Reserve(sizeof(GroupRecord))) {
                auto* group = new (m_Image + m_End) GroupRecord();
                // Offset 0 is the image header, so it means no parent; the stack top is the
                // enclosing group.
                group->parent = m_GroupStack.empty() ? 0 : m_GroupStack.back();
                m_GroupStack.push_back(m_End);
                m_End += sizeof(GroupRecord);
                ++m_GroupCount;
                kind = Kind::Group;
            }
        }
    } else if (NameIs(record.name, record.nameLength, "image")) {
        if (!insideImage) {
            CloseSurfaces();
            m_Info = TextureInfo();
            // -1 in the first slot marks no delays and no frame map declared; CompleteImage tests
            // frameMap[0] for that.
            m_Info.delays[0] = -1;
            m_Info.frameMap[0] = -1;
            m_Info.group = m_GroupStack.empty() ? 0 : m_GroupStack.back();
            // Flags come from the enclosing group, 0 outside any group.
            m_Info.flags =
                m_Info.group ? reinterpret_cast<const GroupRecord*>(m_Image + m_Info.group)->flags : 0;
            m_ImagePath.clear();
            std::fill(m_Parts, m_Parts + kMaxParts, Part());
            m_PartCount = 0;
            m_PartOpen = false;
            m_TooManyParts = m_TooManyDelays = m_TooManyMapEntries = false;
            kind = Kind::Image;
        }
    } else if (NameIs(record.name, record.nameLength, "part")) {
        // Parts count only as direct children of an image; past kMaxParts they are flagged and
        // their attributes ignored.
        if (depth > 0 && m_Kinds[depth - 1] == Kind::Image) {
            if (m_PartCount < kMaxParts) {
                ++m_PartCount;
                m_PartOpen = true;
                kind = Kind::Part;
            } else {
                m_TooManyParts = true;
            }
        }
    }
    // Recorded even for Other, so the attribute and end callbacks at this depth see the right
    // kind.
    m_Kinds[depth] = kind;
}

void CTexturesBuilder::EndElement(int depth)
{
    switch (m_Kinds[depth]) {
    case Kind::Surface:
        m_CurrentSurface = -1;
        break;
    case Kind::Group:
        m_GroupStack.pop_back();
        break;
    case Kind::Image:
        CompleteImage();
        break;
    case Kind::Part:
        m_PartOpen = false;
        break;
    default:
        break;
    }
    // Cleared so a later sibling at the same depth does not inherit this kind.
    m_Kinds[depth] = Kind::Other;
}

void CTexturesBuilder::SurfaceAttribute(const std::string& name, const misc::XmlSlice& value)
{
    // Guards against attributes arriving when no surface record is open.
    if (m_CurrentSurface < 0)
        return;
    SurfaceRecord* record = SurfaceAt(static_cast<uint32_t>(m_CurrentSurface));
    if (name == "path") {
        const std::string path = ToString(value);
        if (!String<char, 120>::Fits(path.c_str()))
            Log(diag::LogError, "Surface path \"%s\" is longer than 119 characters and is cut", path.c_str());
        // A path over the capacity is stored cut after the log line.
        record->path = String<char, 120>(path.c_str());
        // The PVR header's format replaces the default only when the header can be read; flag 0x10
        // is set only by "!nearest" in the path.
        record->format = 1;
        if (IsPVRPath(path.c_str())) {
            uint32_t format = 0;
            if (misc::imagelib::ReadPVRHeader(path.c_str(), nullptr, nullptr, &format))
                record->format = static_cast<uint16_t>(format);
        }
        record->flags = path.find("!nearest") != std::string::npos ? 0x10 : 0;
    } else if (name == "width") {
        // Sizes clamp to 0..65535; CompleteImage overwrites them from the file for images without
        // parts.
        record->width = ParseU16(value);
    } else if (name == "height") {
        record->height = ParseU16(value);
    }
}

void CTexturesBuilder::GroupAttribute(const std::string& name, const misc::XmlSlice& value)
{
    // The stack top is this group's own record, pushed in StartElement.
    auto* group = reinterpret_cast<GroupRecord*>(m_Image + m_GroupStack.back());
    if (name == "id") {
        group->id = String<char, 88>(ToString(value).c_str());
    } else if (name == "flags") {
        // Only load_on_demand is recognised, by substring; any other value clears the flags.
        group->flags = ToString(value).find("load_on_demand") != std::string::npos
                           ? uint32_t(GroupRecord::FlagOnDemand)
                           : 0u;
    }
}

void CTexturesBuilder::ImageAttribute(const std::string& name, const misc::XmlSlice& value)
{
    if (name == "id") {
        const std::string id = ToString(value);
        if (!String<char, 88>::Fits(id.c_str()))
            Log(diag::LogError, "Texture name \"%s\" is longer than 87 characters and is cut", id.c_str());
        m_Info.name = String<char, 88>(id.c_str());
    } else if (name == "anim_type") {
        m_Info.animType = ParseAnimationType(value);
    } else if (name == "cols") {
        m_Info.columns = ParseU8(value);
    } else if (name == "rows") {
        m_Info.rows = ParseU8(value);
    } else if (name == "frame_delay") {
        const uint32_t count =
            ParseList(value, TextureInfo::kMaxFrames, &m_TooManyDelays, [&](uint32_t i, int64_t n) {
                // Delays clamp to int16_t; the -1 written after the last one read ends the list.
                m_Info.delays[i] = static_cast<int16_t>(Clamp(n, -32768, 32767));
            });
        if (count < TextureInfo::kMaxFrames)
            m_Info.delays[count] = -1;
    } else if (name == "frame_map") {
        const uint32_t count =
            ParseList(value, TextureInfo::kMaxFrames, &m_TooManyMapEntries, [&](uint32_t i, int64_t n) {
                // Only the low byte is kept, so 255 and -1 both become -1 and end the map, and 256
                // becomes 0.
                m_Info.frameMap[i] =
                    static_cast<int8_t>(static_cast<uint8_t>(n & 0xFF)); // 255 (or -1) ends the map
            });
        if (count < TextureInfo::kMaxFrames)
            m_Info.frameMap[count] = -1;
    } else if (name == "path") {
        m_ImagePath = ToString(value);
        // 0 means no surface; it stays 0 when the path is too long for a record or no surface
        // record has it.
        m_Info.surface = 0;
        if (!String<char, 120>::Fits(m_ImagePath.c_str()))
            return;
        const String<char, 120> key(m_ImagePath.c_str());
        // The surface records are already sorted here, because CloseSurfaces ran when this image
        // started, so the offset found stays valid.
        for (uint32_t i = 0; i < m_SurfaceCount; ++i) {
            const uint32_t offset = CTexturesImage::kHeaderSize + i * uint32_t(sizeof(SurfaceRecord));
            if (SurfaceAt(offset)->path == key) {
                m_Info.surface = offset;
                break;
            }
        }
    }
}

void CTexturesBuilder::PartAttribute(const std::string& name, const misc::XmlSlice& value)
{
    // Attributes go to the part most recently opened.
    if (!m_PartOpen)
        return;
    Part& part = m_Parts[m_PartCount - 1];
    if (name == "rect_x")
        part.x = ParseU16(value);
    else if (name == "rect_y")
        part.y = ParseU16(value);
    else if (name == "rect_w")
        part.w = ParseU16(value);
    else if (name == "rect_h")
        part.h = ParseU16(value);
}

void CTexturesBuilder::CompleteImage()
{
    TextureInfo& info = m_Info;
    const char* name = info.name.c_str();
    // Overflowing lists were cut while parsing; they are only reported here, at the image's end,
    // where its name is known.
    if (m_TooManyParts)
        Log(diag::LogError, "Texture %s has more than 512 parts: the rest are ignored", name);
    if (m_TooManyDelays)
        Log(diag::LogError, "Texture %s has more than 32 frame delays: the rest are ignored", name);
    if (m_TooManyMapEntries)
        Log(diag::LogError, "Texture %s has more than 32 frame map entries: the rest are ignored", name);
    // An image without a matching surface stores no block, so it is left out of the textures
    // image.
    if (info.surface == 0) {
        Log(diag::LogError, "Texture %s is left out: no surface is declared with the path \"%s\"", name,
            m_ImagePath.c_str());
        return;
    }
    SurfaceRecord& surface = *SurfaceAt(info.surface);
    const char* path = surface.path.c_str();

    std::vector<UVRect> rects;
    // Parts are used only when the first one has a nonzero size; otherwise they are ignored and
    // the size comes from the picture file.
    const bool hasParts = m_PartCount > 0 && m_Parts[0].w != 0 && m_Parts[0].h != 0;
    uint32_t width = 0;
    uint32_t height = 0;
    if (hasParts) {
        const float w = surface.width;
        const float h = surface.height;
        if (surface.width == 0 || surface.height == 0)
            Log(diag::LogError, "Texture %s: the size of \"%s\" is unknown, its parts have empty frames",
                name, path);
        // Each part becomes a rect in 0..1 of the surface: a 64x32 part at (64, 0) of a 256x128
        // surface gives (0.25, 0, 0.5, 0.25).
        for (uint32_t i = 0; i < m_PartCount; ++i) {
            const Part& p = m_Parts[i];
            if (surface.width == 0 || surface.height == 0)
                rects.emplace_back();
            else
                rects.emplace_back(p.x / w, p.y / h, (p.x + p.w) / w, (p.y + p.h) / h);
        }
        info.frameWidth = m_Parts[0].w;
        info.frameHeight = m_Parts[0].h;
    } else {
        // Without parts, the picture file's header supplies the size (and the format for PVR), and
        // the surface record is overwritten with them.
        uint32_t format = 1;
        bool read = false;
        if (IsPVRPath(path)) {
            format = 0;
            read = misc::imagelib::ReadPVRHeader(path, &width, &height, &format);
        } else {
            read = misc::imagelib::GetImageFileInfo(path, width, height);
        }
        if (!read) {
            Log(diag::LogError, "Cannot load surface dimensions: \"%s\"", path);
            // An unreadable file leaves size 0, so the animation cell rects below become empty
            // ones.
            width = height = 0;
        }
        // Both decoders cap sides at 16384: the sizes fit the record.
        surface.width = static_cast<uint16_t>(width);
        surface.height = static_cast<uint16_t>(height);
        surface.format = static_cast<uint16_t>(format);
        surface.flags = std::strstr(path, "!nearest") ? 0x10 : 0;
        // Without columns or rows the picture is one frame.
        info.frameWidth = static_cast<uint16_t>(width / (info.columns ? info.columns : 1));
        info.frameHeight = static_cast<uint16_t>(height / (info.rows ? info.rows : 1));
    }

    // With 0 columns or rows cells is 0, so the image is a single frame; 4 columns by 2 rows give
    // 8 cells.
    const uint32_t cells = uint32_t(info.columns) * info.rows;
    int16_t delays[TextureInfo::kMaxFrames];
    int8_t map[TextureInfo::kMaxFrames];
    uint32_t delayCount = 0;
    uint32_t mapCount = 0;
    if (cells > 1 && info.animType != TextureInfo::AnimNone) {
        const bool declaredMap = info.frameMap[0] != -1;
        // Map length: a declared map's length up to its -1, 2*cells-2 for the ping-pong kinds past
        // two cells, or else one entry per cell; 4 cells ping-pong need 6.
        uint32_t needed = cells;
        if (declaredMap) {
            needed = 0;
            while (needed < TextureInfo::kMaxFrames && info.frameMap[needed] != -1)
                ++needed;
        } else if ((info.animType == TextureInfo::AnimPingPong ||
                    info.animType == TextureInfo::AnimBackwardPingPong) &&
                   cells > 2) {
            needed = 2 * cells - 2;
        }
        // Both the cells and the map must fit the fixed arrays of kMaxFrames entries, or the
        // texture stores no block.
        if (cells > TextureInfo::kMaxFrames || needed > TextureInfo::kMaxFrames) {
            diag::CLog::Instance().Print(
                kChannel, diag::LogError,
                "Texture %s is left out: its animation of %u cells needs %u map entries, "
                "a texture holds at most 32 of each",
                name, cells, needed);
            return;
        }
        if (!hasParts) {
            // Cells run row by row: at 512x256 with 4 columns and 2 rows, cells are 128x128 and
            // cell 5 sits at (128, 128), giving (0.25, 0.5, 0.5, 1.0).
            const uint32_t cellWidth = width / info.columns;
            const uint32_t cellHeight = height / info.rows;
            for (uint32_t c = 0; c < cells; ++c) {
                const uint32_t left = (c % info.columns) * cellWidth;
                const uint32_t top = (c / info.columns) * cellHeight;
                if (width == 0 || height == 0)
                    rects.emplace_back();
                else
                    rects.emplace_back(float(left) / width, float(top) / height,
                                       float(left + cellWidth) / width, float(top + cellHeight) / height);
            }
        }
        // Declared delays while they last, then the last one declared for every other cell.
        int16_t last = 0;
        bool ended = false;
        for (uint32_t c = 0; c < cells; ++c) {
            // After a -1 no later declared delay is used: delays "100,50" over 4 cells give 100,
            // 50, 50, 50, and with none declared every delay is 0.
            if (!ended && info.delays[c] != -1)
                last = info.delays[c];
            else
                ended = true;
            delays[delayCount++] = last;
        }
        // Built-in maps, for 4 cells: backward loop 3,2,1,0; ping-pong 0,1,2,3,2,1; backward
        // ping-pong 3,2,1,0,1,2; every other case, including ping-pong of two cells, plays 0,1,2,3
        // in order.
        if (declaredMap) {
            std::memcpy(map, info.frameMap, needed);
            mapCount = needed;
        } else if (info.animType == TextureInfo::AnimBackwardLoop) {
            for (uint32_t i = 0; i < cells; ++i)
                map[mapCount++] = static_cast<int8_t>(cells - 1 - i);
        } else if (info.animType == TextureInfo::AnimPingPong && cells > 2) {
            for (uint32_t i = 0; i < cells; ++i)
                map[mapCount++] = static_cast<int8_t>(i);
            // Counts down only to 1, so neither end cell repeats; cells > 2 keeps the start at 1
            // or more.
            for (uint32_t i = cells - 2; i >= 1; --i)
                map[mapCount++] = static_cast<int8_t>(i);
        } else if (info.animType == TextureInfo::AnimBackwardPingPong && cells > 2) {
            for (uint32_t i = 0; i < cells; ++i)
                map[mapCount++] = static_cast<int8_t>(cells - 1 - i);
            for (uint32_t i = 1; i <= cells - 2; ++i)
                map[mapCount++] = static_cast<int8_t>(i);
        } else {
            for (uint32_t i = 0; i < cells; ++i)
                map[mapCount++] = static_cast<int8_t>(i);
        }
    } else {
        // A still image: one frame, delay 0, map 0; without parts its rect is the whole surface,
        // and with parts every part stays a rect.
        if (!hasParts)
            rects.emplace_back(0.0f, 0.0f, 1.0f, 1.0f);
        delays[delayCount++] = 0;
        map[mapCount++] = 0;
    }

    // Slots past the built lists are set to -1, the end marker.
    for (uint32_t i = 0; i < TextureInfo::kMaxFrames; ++i) {
        info.delays[i] = i < delayCount ? delays[i] : -1;
        info.frameMap[i] = i < mapCount ? map[i] : -1;
    }
    // frameCount is the number of delays: cells when animated, 1 otherwise.
    info.frameCount = static_cast<uint8_t>(delayCount);
    info.mapLength = static_cast<uint8_t>(mapCount);
    info.rectCount = static_cast<uint16_t>(rects.size());
    info.UpdateTotalTime();

    // Keyed by name, so a later image with the same name replaces the earlier one's block.
    std::vector<uint8_t>& block = m_Textures[info.name.c_str()];
    // The block is the TextureInfo header followed by its rects.
    block.resize(TextureInfo::kHeaderSize + sizeof(UVRect) * rects.size());
    std::memcpy(block.data(), &info, TextureInfo::kHeaderSize);
    if (!rects.empty())
        std::memcpy(block.data() + TextureInfo::kHeaderSize, rects.data(), sizeof(UVRect) * rects.size());
}

bool CTexturesBuilder::Finish(std::shared_ptr<uint8_t[]>& image, uint32_t& size)
{
    // Sorts the surfaces when no group or image ever started them.
    CloseSurfaces();
    const uint32_t textureCount = static_cast<uint32_t>(m_Textures.size());
    // Final size: the records up to m_End, one index entry per texture, then every block, summed
    // in 64 bits before the limit test.
    uint64_t total = uint64_t(m_End) + sizeof(TextureIndexEntry) * uint64_t(textureCount);
    for (const auto& texture : m_Textures)
        total += texture.second.size();
    if (m_Full || total > kImageSize) {
        if (!m_Full)
            Log(diag::LogError, "Texture declarations do not fit the 16 MiB textures image");
        return false;
    }

    // Header: the tag, then the surface, group and texture counts.
    const uint32_t header[4] = {CTexturesImage::kTag, m_SurfaceCount, m_GroupCount, textureCount};
    std::memcpy(m_Image, header, sizeof(header));
    uint32_t entryOffset = m_End;
    // Blocks start after the whole index, so each entry can point at its block while both are
    // written in one pass.
    uint32_t blockOffset = m_End + uint32_t(sizeof(TextureIndexEntry)) * textureCount;
    // The map is in name order, which is the index's order.
    for (auto& [name, block] : m_Textures) {
        auto* info = reinterpret_cast<TextureInfo*>(block.data());
        // Flags are taken again from the group record, and FlagShared is added for every texture.
        const uint32_t groupFlags =
            info->group ? reinterpret_cast<const GroupRecord*>(m_Image + info->group)->flags : 0;
        info->flags = groupFlags | TextureInfo::FlagShared;
        auto* entry = new (m_Image + entryOffset) TextureIndexEntry();
        entry->name = info->name;
        entry->info = blockOffset;
        entry->group = info->group;
        std::memcpy(m_Image + blockOffset, block.data(), block.size());
        entryOffset += sizeof(TextureIndexEntry);
        blockOffset += static_cast<uint32_t>(block.size());
    }

    // Every name carries its hash, so the image compares in place without writing, and a cache
    // written from it reads back byte for byte.
    std::string reason;
    // With nothrow new, a failed allocation is logged and refused instead of throwing.
    image.reset(new (std::nothrow) uint8_t[total]);
    if (!image) {
        Log(diag::LogError, "No memory for the textures image");
        return false;
    }
    std::memcpy(image.get(), m_Image, total);
    size = static_cast<uint32_t>(total);
    // The copy is validated by CTexturesImage::Check; on failure the caller's image is reset.
    if (!CTexturesImage::Check(image.get(), size, reason)) {
        Log(diag::LogError, "The textures image built from the declarations is not sound: %s",
            reason.c_str());
        image.reset();
        return false;
    }
    return true;
}

} // namespace zq::graphics
