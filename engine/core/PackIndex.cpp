/*
 * Validates a pack image in memory and keeps a private, checked copy of its index. Open resets the
 * index, checks the header and copies the entries out. It then runs CheckEntry on each entry in
 * order, comparing it with the one before. Only when every check passes are the data pointer, size
 * and copy stored, so IsOpen is true only after a full success. Describe turns each error into log
 * text.
 */
#include "engine/core/PackIndex.h"

#include <cstring>
#include <utility>

namespace zq::core {

namespace {

// Goes through memcpy so a field at any offset can be read without an aligned load; the byte order
// is the host's.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

} // namespace

CPackIndex::Error CPackIndex::Open(const uint8_t* data, std::size_t size)
{
    Close();
    // Reset so that a header error reports -1; only an entry error below stores an index.
    m_FailedEntry = -1;
    if (reinterpret_cast<uintptr_t>(data) % alignof(PackEntry) != 0)
        return Error::Misaligned;
    // A null pointer passes the alignment test above and is rejected here.
    if (!data || size < kHeaderSize)
        return Error::TooSmall;
    if (std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
        return Error::BadMagic;
    if (ReadU32(data + 8) != size)
        return Error::SizeMismatch;
    const uint64_t count = ReadU32(data + 4);
    // Computed in 64 bits, so the product cannot wrap: at most 2^32 entries of 128 bytes. Example:
    // a count of 2 gives 12 + 256 = 268.
    const uint64_t indexEnd = kHeaderSize + count * sizeof(PackEntry);
    if (indexEnd > size)
        return Error::IndexPastEnd;

    // Copied before it is checked: the image may change afterwards, the copy cannot.
    std::vector<PackEntry> entries(static_cast<std::size_t>(count));
    if (count != 0)
        std::memcpy(static_cast<void*>(entries.data()), data + kHeaderSize, count * sizeof(PackEntry));
    for (uint64_t i = 0; i < count; ++i) {
        const Error error = CheckEntry(entries[i], i ? &entries[i - 1] : nullptr, indexEnd, size, data);
        if (error != Error::None) {
            m_FailedEntry = static_cast<long>(i);
            return error;
        }
    }
    // Stored only now, so every failure above leaves the index closed and empty.
    m_Data = data;
    m_Size = size;
    m_Entries = std::move(entries);
    return Error::None;
}

CPackIndex::Error CPackIndex::CheckEntry(const PackEntry& entry, const PackEntry* previous, uint64_t indexEnd,
                                         std::size_t size, const uint8_t* data) const
{
    if (entry.path.capacity() != kPathCapacity)
        return Error::BadCapacity;
    // The text must end exactly at the stored length: a NUL inside would make the length and the
    // compared text disagree.
    const std::size_t length = entry.path.length();
    if (length == 0 || !entry.path.IsValid() || std::strlen(entry.path.c_str()) != length)
        return Error::BadPath;
    // Lookups use the stored hash as it is, and a 0 would make them compute one into read-only memory.
    String<char, kPathCapacity> key(entry.path.c_str());
    if (entry.path.hash() == 0 || entry.path.hash() != key.ComputeHash())
        return Error::BadHash;
    // A result of 0 counts as a failure too, so a duplicate path is reported as Unsorted.
    if (previous && previous->path.Compare(entry.path) >= 0)
        return Error::Unsorted;
    const uint64_t offset = entry.offset;
    // The u32 size field sits just before the data and must also lie past the index. With an
    // indexEnd of 268, the smallest accepted offset is 272.
    if (offset < indexEnd + sizeof(uint32_t))
        return Error::DataOverlapsIndex;
    // Both fields are u32 widened to 64 bits, so the sum cannot wrap below size.
    if (offset + entry.size > size)
        return Error::DataPastEnd;
    // This reads the size field from the image itself, since the copy holds only the index.
    if (ReadU32(data + offset - sizeof(uint32_t)) != entry.size)
        return Error::SizeFieldMismatch;
    return Error::None;
}

void CPackIndex::Close()
{
    m_Data = nullptr;
    m_Size = 0;
    m_Entries.clear();
    m_Entries.shrink_to_fit();
}

const char* CPackIndex::Describe(Error error)
{
    switch (error) {
    case Error::None: return "valid";
    case Error::Misaligned: return "the image is not aligned";
    case Error::TooSmall: return "shorter than its header";
    case Error::BadMagic: return "wrong signature";
    case Error::SizeMismatch: return "stored size differs from the file size";
    case Error::IndexPastEnd: return "index reaches past the end of the file";
    case Error::BadCapacity: return "index entry with a wrong capacity";
    case Error::BadPath: return "index entry with a bad path";
    case Error::BadHash: return "index entry with a wrong hash";
    case Error::Unsorted: return "index not sorted by path";
    case Error::DataOverlapsIndex: return "file data inside the index";
    case Error::DataPastEnd: return "file data past the end of the file";
    case Error::SizeFieldMismatch: return "size before the file data differs from the index";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown error";
}

} // namespace zq::core
