/*
 * Checks clip images and then reads them in place. Check walks the header, the directory, each
 * clip block and each object description, and stops at the first fault with a reason. While
 * walking, it computes each stored string hash again in place, so later name comparisons rely on
 * hashes made from the text itself. A CClipsImage view built on bytes that passed Check reads the
 * clip count at offset 4. FindClip then does a binary search of the sorted directory to reach a
 * block.
 */
#include "engine/anim/ClipsImage.h"

#include "engine/anim/ClipTypeData.h"
#include "engine/core/DeclarationImage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zq::misc::anim {

namespace {

// Kept 64-bit so the directory size cannot wrap: 50,000,000 entries of 100 bytes make
// 5,000,000,000 bytes, which would wrap to a small number in 32 bits and pass the bounds test.
constexpr uint64_t kEntrySize = sizeof(ClipDirectoryEntry);

uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    // The copy reads four bytes at any address in host byte order, with no alignment needed.
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Terminated within its own capacity, with no NUL inside its length.
template <size_t N> bool IsSoundString(const String<char, N>& text)
{
    // The && order matters: strlen runs only after IsValid passed. The length test refuses a NUL
    // before the recorded length.
    return text.capacity() == N && text.IsValid() && std::strlen(text.c_str()) == text.length();
}

// A hash read from a file is computed again; zero means "not computed yet" and stays so. False when
// the stored hash is not the text's: the text was damaged in the file.
template <size_t N> bool Rehash(String<char, N>& text)
{
    // A failed stored-hash take fails the string; a zero hash passes untouched.
    return text.hash() == 0 || text.TakeStoredHash();
}

template <size_t N> bool TakeString(String<char, N>& text)
{
    // The hash is taken only for a string whose shape already passed.
    return IsSoundString(text) && Rehash(text);
}

std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Text(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    // The message is cut to 255 characters, so a long clip name may show only in part.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

unsigned long long N(uint64_t value)
{
    // Matches %llu whichever built-in type uint64_t is.
    return static_cast<unsigned long long>(value);
}

// The strings of the kind data; the kind is known and its data inside the description.
bool TakeKindStrings(ClipObjectBase& object)
{
    // CheckObjects calls this only once the kind is known and the size matched, so the kind data
    // lies inside the description. Kinds without strings pass through the default case.
    void* data = object.GetTypeData();
    switch (object.kind) {
    case ClipObjectBase::KindImage:
        return TakeString(static_cast<ImageTypeData*>(data)->texture);
    case ClipObjectBase::KindParticle:
        return TakeString(static_cast<ParticleTypeData*>(data)->declaration);
    case ClipObjectBase::KindClip:
        return TakeString(static_cast<ClipTypeData*>(data)->clip);
    case ClipObjectBase::KindText: {
        auto* text = static_cast<TextTypeData*>(data);
        return TakeString(text->font) && TakeString(text->background) && TakeString(text->text);
    }
    default:
        return true;
    }
}

// The descriptions of the block at offset, which holds at least its head and end marker.
bool CheckObjects(uint8_t* data, uint64_t offset, uint32_t blockSize, const char* clip, std::string& reason)
{
    // The caller has made sure blockSize is at least ClipBlock::kMinSize, so this cannot go below
    // offset. With a 116-byte head, a block of 120 bytes at offset 200 gives end = 316 = at: the
    // word there must be 0.
    const uint64_t end = offset + blockSize - 4; // where the end marker must be
    uint64_t at = offset + ClipBlock::kHeaderSize;
    for (uint32_t index = 0;; ++index) {
        // Inside the bytes: at never passes end, and end + 4 lies inside the block.
        const uint32_t size = Read32(data + at);
        if (size == 0) {
            if (at != end) {
                reason = Text("clip '%s' ends its objects at offset %llu, before the end of its block", clip,
                              N(at));
                return false;
            }
            return true;
        }
        if (at == end) {
            reason = Text("clip '%s' has no end marker", clip);
            return false;
        }
        // After at != end, end - at cannot underflow. A multiple of 4 keeps the next description
        // aligned, and the upper bound leaves room for the marker.
        if (size < ClipObjectBase::kCommonSize || size % 4 != 0 || size > end - at) {
            reason = Text("clip '%s': object %u has the bad size %u", clip, index, size);
            return false;
        }
        auto* object = reinterpret_cast<ClipObjectBase*>(data + at);
        // A path is let through by its kind. Every other kind needs a fixed data size, and a
        // negative answer marks the kind unknown.
        if (object->kind != ClipObjectBase::KindPath &&
            ClipObjectBase::GetFixedTypeDataSize(object->kind) < 0) {
            reason = Text("clip '%s': object %u is of the unknown kind %u", clip, index, object->kind);
            return false;
        }
        // A path's size depends on its point count, which must lie inside the description.
        if (object->kind == ClipObjectBase::KindPath &&
            size < ClipObjectBase::kCommonSize + sizeof(PathTypeData)) {
            reason = Text("clip '%s': path %u has no room for its point count", clip, index);
            return false;
        }
        // The sum is done in 64 bits, so huge point counts cannot wrap round to the stored size.
        // For example: common part + data + 2 key points + 1 sound must equal size exactly.
        const uint64_t expected = uint64_t(ClipObjectBase::kCommonSize) +
                                  uint64_t(object->GetTypeDataSize()) +
                                  sizeof(ClipObjectBase::KeyPoint) * uint64_t(object->keyCount) +
                                  sizeof(ClipObjectBase::SoundPoint) * uint64_t(object->soundCount);
        if (expected != size) {
            reason = Text("clip '%s': object %u is %u bytes, its data and points make another size", clip,
                          index, size);
            return false;
        }
        // The size check has already run, so GetSounds and the strings lie inside the description.
        bool sound = TakeString(object->id) && TakeString(object->path) && TakeKindStrings(*object);
        ClipObjectBase::SoundPoint* sounds = object->GetSounds();
        for (uint32_t i = 0; sound && i < object->soundCount; ++i)
            sound = TakeString(sounds[i].id);
        if (!sound) {
            reason = Text("clip '%s': object %u has a damaged string", clip, index);
            return false;
        }
        at += size;
    }
}

} // namespace

CClipsImage::CClipsImage(const uint8_t* data, std::size_t size) : m_Data(data), m_Size(size)
{
    // A null or too-short buffer gives an empty view with count 0. The count itself is taken on
    // trust, since Check has already run.
    if (!data || size < kHeaderSize) {
        m_Data = nullptr;
        m_Size = 0;
        return;
    }
    m_Count = Read32(data + 4);
}

const ClipDirectoryEntry* CClipsImage::GetDirectory() const
{
    return reinterpret_cast<const ClipDirectoryEntry*>(m_Data + kHeaderSize);
}

const ClipBlock* CClipsImage::GetClip(uint32_t offset) const
{
    return reinterpret_cast<const ClipBlock*>(m_Data + offset);
}

const ClipBlock* CClipsImage::FindClip(const String<char, 88>& name) const
{
    if (!m_Data)
        return nullptr;
    const ClipDirectoryEntry* directory = GetDirectory();
    int64_t low = 0;
    // Signed, so a count of 0 makes high -1 and the loop never runs.
    int64_t high = static_cast<int64_t>(m_Count) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const ClipDirectoryEntry& entry = directory[middle];
        // Equality first: with the hashes in place it usually ends after two integer compares.
        if (entry.name == name)
            return GetClip(entry.offset);
        // An entry above the name means the name can only be in the lower half.
        if (entry.name.Compare(name) > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

uint32_t CClipsImage::ReadTag(const uint8_t* data, std::size_t size)
{
    return core::CDeclarationImage::ReadTag(data, size);
}

bool CClipsImage::Check(uint8_t* data, std::size_t size, std::string& reason)
{
    if (!core::CDeclarationImage::CheckHeader(data, size, kHeaderSize, kTag, reason))
        return false;
    // The records are read in place.
    if (reinterpret_cast<uintptr_t>(data) % alignof(ClipObjectBase) != 0) {
        reason = "not aligned in memory";
        return false;
    }
    const uint32_t count = Read32(data + 4);
    // The first byte after the directory: 3 clips give 8 + 3 × 100 = 308.
    const uint64_t blocks = kHeaderSize + kEntrySize * count;
    if (blocks > size) {
        reason = Text("its directory of %u clips passes the end", count);
        return false;
    }
    auto* directory = reinterpret_cast<ClipDirectoryEntry*>(data + kHeaderSize);
    for (uint32_t i = 0; i < count; ++i) {
        ClipDirectoryEntry& entry = directory[i];
        // The name is checked before its c_str goes into any reason text.
        if (!IsSoundString(entry.name)) {
            reason = Text("directory entry %u has a damaged name", i);
            return false;
        }
        const char* name = entry.name.c_str();
        // Lookups are binary searches: a directory out of order would hide clips.
        if (i > 0 && directory[i - 1].name.Compare(entry.name) >= 0) {
            reason = Text("the directory is not sorted by name at clip '%s'", name);
            return false;
        }
        const uint64_t offset = entry.offset;
        // The sum is 64-bit, and the head must fit before block->size is read.
        if (offset < blocks || offset % 4 != 0 || offset + ClipBlock::kMinSize > size) {
            reason = Text("clip '%s' has its block at the bad offset %llu", name, N(offset));
            return false;
        }
        auto* block = reinterpret_cast<ClipBlock*>(data + offset);
        if (block->size < ClipBlock::kMinSize || block->size % 4 != 0 || offset + block->size > size) {
            reason = Text("clip '%s' has a block of the bad size %u", name, block->size);
            return false;
        }
        if (!IsSoundString(block->name) || block->name.Compare(entry.name) != 0) {
            reason = Text("the block of clip '%s' bears another or a damaged name", name);
            return false;
        }
        if (!CheckObjects(data, offset, block->size, name, reason))
            return false;
        // The names are rehashed only after the block and its objects passed.
        if (!Rehash(entry.name) || !Rehash(block->name)) {
            reason = Text("clip '%s' has a damaged name: it does not match the hash stored with it", name);
            return false;
        }
    }
    return true;
}

} // namespace zq::misc::anim
