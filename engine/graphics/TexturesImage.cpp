/*
 * Reads and checks the textures image in place. Check walks the header, then the surface, group
 * and index tables in layout order, and stops at the first bad record with a reason. Along the way
 * it recomputes each name's stored hash in the bytes, so the bytes must be writable. Once Check
 * has passed, the constructor only reads the three counts, and each accessor finds its table's
 * start through Layout. FindTexture relies on the index order that Check enforces.
 */
#include "engine/graphics/TexturesImage.h"

#include "engine/core/DeclarationImage.h"

#include <cstdio>
#include <cstring>

namespace zq::graphics {

namespace {

// The record sizes are widened to 64 bits, so Layout's products and sums cannot wrap for any u32
// count.
constexpr uint64_t kSurfaceSize = sizeof(SurfaceRecord);
constexpr uint64_t kGroupSize = sizeof(GroupRecord);
constexpr uint64_t kEntrySize = sizeof(TextureIndexEntry);

// The value is copied rather than cast, so the read works at any alignment of p.
uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Where the tables of an image with these counts start; all sums in 64 bits.
struct Layout
{
    uint64_t groups;
    uint64_t index;
    uint64_t blocks;

    // Each table starts where the one before it ends. Example: S 2, G 1, T 3 gives groups 16 + 272
    // = 288, index 288 + 104 = 392 and blocks 392 + 312 = 704.
    Layout(uint64_t s, uint64_t g, uint64_t t)
        : groups(CTexturesImage::kHeaderSize + kSurfaceSize * s), index(groups + kGroupSize * g),
          blocks(index + kEntrySize * t)
    {
    }
};

// Terminated within its capacity, with no NUL inside its length: a name found by its text.
template <size_t N> bool IsSoundName(const String<char, N>& name)
{
    // IsValid is checked first so that strlen only runs on a name that is terminated within its
    // capacity. A strlen equal to the length means the first NUL is the terminator.
    return name.IsValid() && std::strlen(name.c_str()) == name.length();
}

bool IsRecordOffset(uint64_t offset, uint64_t first, uint64_t recordSize, uint64_t count)
{
    // Checking offset >= first before the subtraction keeps the unsigned difference from wrapping.
    // Example: first 16, size 136, count 2. Offset 152 passes as record 1, 288 fails as record 2,
    // and 100 fails with remainder 84.
    return offset >= first && (offset - first) % recordSize == 0 && (offset - first) / recordSize < count;
}

std::string Text(const char* format, uint64_t a, uint64_t b = 0)
{
    // Longer messages are cut at 160 bytes by snprintf. A format that uses only one value simply
    // ignores b.
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), format, static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return buffer;
}

} // namespace

CTexturesImage::CTexturesImage(uint8_t* data, std::size_t size) : m_Data(data), m_Size(size)
{
    // Bytes too short for a header give the empty view: IsEmpty is true and every count stays
    // zero.
    if (!data || size < kHeaderSize) {
        m_Data = nullptr;
        m_Size = 0;
        return;
    }
    // The counts follow the tag, which takes offset 0.
    m_SurfaceCount = Read32(data + 4);
    m_GroupCount = Read32(data + 8);
    m_TextureCount = Read32(data + 12);
}

const SurfaceRecord* CTexturesImage::GetSurfaces() const
{
    return reinterpret_cast<const SurfaceRecord*>(m_Data + kHeaderSize);
}

const GroupRecord* CTexturesImage::GetGroups() const
{
    // The group table's start depends only on the surface count, so the other two counts are
    // passed as zero.
    return reinterpret_cast<const GroupRecord*>(m_Data + Layout(m_SurfaceCount, 0, 0).groups);
}

const TextureIndexEntry* CTexturesImage::GetIndex() const
{
    return reinterpret_cast<const TextureIndexEntry*>(m_Data + Layout(m_SurfaceCount, m_GroupCount, 0).index);
}

TextureInfo* CTexturesImage::GetInfo(uint32_t offset) const
{
    // There is no bounds check here. The offset is expected to come from an index entry, whose
    // block Check has placed inside the bytes.
    return reinterpret_cast<TextureInfo*>(m_Data + offset);
}

int CTexturesImage::GetSurfaceIndex(uint32_t offset) const
{
    // Offset 0 lies inside the header, so it fails here and gives -1. So does any offset that
    // falls between record starts.
    if (!IsRecordOffset(offset, kHeaderSize, kSurfaceSize, m_SurfaceCount))
        return -1;
    return static_cast<int>((offset - kHeaderSize) / kSurfaceSize);
}

int CTexturesImage::FindTexture(const String<char, 88>& name) const
{
    if (!m_Data || m_TextureCount == 0)
        return -1;
    const TextureIndexEntry* index = GetIndex();
    // Equality first: with the hashes in place it usually ends after two integer compares.
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(m_TextureCount) - 1;
    // The bounds are signed and 64-bit, so high can reach -1 without wrapping when the name sorts
    // before the first entry. Example: T 1 with a larger name gives middle 0, then low 1, and the
    // loop ends.
    while (low <= high) {
        const int64_t middle = low + (high - low) / 2;
        const TextureIndexEntry& entry = index[middle];
        if (entry.name == name)
            return static_cast<int>(middle);
        // A positive Compare means the entry sorts after the name, so the search keeps the lower
        // half.
        if (entry.name.Compare(name) > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

uint32_t CTexturesImage::ReadTag(const uint8_t* data, std::size_t size)
{
    return core::CDeclarationImage::ReadTag(data, size);
}

bool CTexturesImage::Check(uint8_t* data, std::size_t size, std::string& reason)
{
    // The size and the tag are checked before any count is read.
    if (!core::CDeclarationImage::CheckHeader(data, size, kHeaderSize, kTag, reason))
        return false;
    const uint32_t surfaceCount = Read32(data + 4);
    const uint32_t groupCount = Read32(data + 8);
    const uint32_t textureCount = Read32(data + 12);
    const Layout layout(surfaceCount, groupCount, textureCount);
    // Because Layout works in 64 bits, huge counts give a huge end instead of a wrapped small one.
    // This single compare therefore keeps all three tables inside the bytes. Example: S 0xFFFFFFFF
    // needs about 584 GB.
    if (layout.blocks > size) {
        reason = Text("its tables need %llu bytes, it has %llu", layout.blocks, size);
        return false;
    }

    auto* surfaces = reinterpret_cast<SurfaceRecord*>(data + kHeaderSize);
    for (uint32_t i = 0; i < surfaceCount; ++i) {
        SurfaceRecord& record = surfaces[i];
        if (!IsSoundName(record.path)) {
            reason = Text("surface %llu has a damaged path", i);
            return false;
        }
        // Only format codes 0 to 15 are accepted, and only bit 0x10 may be set in the flags.
        if (record.format > 15) {
            reason = Text("surface %llu has the unknown format code %llu", i, record.format);
            return false;
        }
        if (record.flags & ~0x10u) {
            reason = Text("surface %llu has the unknown flags 0x%llx", i, record.flags);
            return false;
        }
        // The hash is computed from the text, so it is only taken after the text is known to be
        // terminated with no NUL inside.
        if (!record.path.TakeStoredHash()) {
            reason = Text("surface %llu has a damaged path: it does not match the hash stored with it", i);
            return false;
        }
    }

    auto isGroup = [&](uint32_t offset) {
        // Offset 0 means no record and is accepted. Any other offset must land exactly on the
        // start of a record.
        return offset == 0 || IsRecordOffset(offset, layout.groups, kGroupSize, groupCount);
    };
    auto isSurface = [&](uint32_t offset) {
        return offset == 0 || IsRecordOffset(offset, kHeaderSize, kSurfaceSize, surfaceCount);
    };

    auto* groups = reinterpret_cast<GroupRecord*>(data + layout.groups);
    for (uint32_t i = 0; i < groupCount; ++i) {
        GroupRecord& group = groups[i];
        if (!IsSoundName(group.id)) {
            reason = Text("group %llu has a damaged id", i);
            return false;
        }
        if (!isGroup(group.parent)) {
            reason = Text("group %llu names no group as its parent (offset %llu)", i, group.parent);
            return false;
        }
        if (!group.id.TakeStoredHash()) {
            reason = Text("group %llu has a damaged id: it does not match the hash stored with it", i);
            return false;
        }
    }

    auto* index = reinterpret_cast<TextureIndexEntry*>(data + layout.index);
    for (uint32_t i = 0; i < textureCount; ++i) {
        TextureIndexEntry& entry = index[i];
        if (!IsSoundName(entry.name)) {
            reason = Text("texture %llu has a damaged name", i);
            return false;
        }
        if (!entry.name.TakeStoredHash()) {
            reason = Text("texture %llu has a damaged name: it does not match the hash stored with it", i);
            return false;
        }
        // Lookups are binary searches: an index out of order would hide textures.
        if (i > 0 && index[i - 1].name.Compare(entry.name) >= 0) {
            // Requiring strictly increasing names also refuses two entries with the same name, so
            // FindTexture finds at most one match.
            reason = Text("the index is not sorted by name at texture %llu", i);
            return false;
        }
        if (!isGroup(entry.group)) {
            reason = Text("texture %llu names no group (offset %llu)", i, entry.group);
            return false;
        }
        const uint64_t offset = entry.info;
        // The block must lie behind every table and be 4-byte aligned. It must also have its fixed
        // header inside the bytes before rectCount is read from it. The offset is 64-bit, so
        // adding to it cannot wrap.
        if (offset < layout.blocks || offset % 4 != 0 || offset + TextureInfo::kHeaderSize > size) {
            reason = Text("texture %llu has its block at the bad offset %llu", i, offset);
            return false;
        }
        auto* info = reinterpret_cast<TextureInfo*>(data + offset);
        // The byte size includes the rectangles. Example: rectCount 3 needs 220 + 48 = 268 bytes
        // from the offset.
        if (offset + info->GetByteSize() > size) {
            reason = Text("the block of texture %llu holds %llu rectangles past the end", i, info->rectCount);
            return false;
        }
        if (!IsSoundName(info->name)) {
            reason = Text("the block of texture %llu has a damaged name", i);
            return false;
        }
        if (!info->name.TakeStoredHash()) {
            reason = Text("the block of texture %llu has a damaged name: it does not match the hash stored with it", i);
            return false;
        }
        // Its id and its mask are found by the block's name: it must be the one it is looked up by.
        if (info->name.length() != entry.name.length() || info->name.Compare(entry.name) != 0) {
            reason = Text("the block of texture %llu has another name", i);
            return false;
        }
        // A block not marked shared would be freed by the handles that point into the image.
        if (!(info->flags & TextureInfo::FlagShared)) {
            reason = Text("the block of texture %llu is not marked shared", i);
            return false;
        }
        // A surface of 0 is accepted as a block with no surface.
        if (!isSurface(info->surface) || !isGroup(info->group)) {
            reason = Text("the block of texture %llu names no surface or group record", i);
            return false;
        }
        if (info->frameCount > TextureInfo::kMaxFrames || info->mapLength > TextureInfo::kMaxFrames) {
            reason = Text("the block of texture %llu has more than 32 frames or map entries", i);
            return false;
        }
    }
    return true;
}

} // namespace zq::graphics
