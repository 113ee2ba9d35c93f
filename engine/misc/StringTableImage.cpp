/*
 * Checks, builds and widens the string table's binary block using the layout helpers of
 * CStringTableImage. Check is one linear pass over the header, the entries and the texts,
 * returning a reason string or null. Build sorts the entries and lays them out as a 16-bit block.
 * ToUtf32 expects a block that has passed Check, doubles every text unit to four bytes and moves
 * the offsets to match.
 */
#include "engine/misc/StringTableImage.h"

#include <algorithm>
#include <cstdint>

namespace zq::misc {

const char* CStringTableImage::Check(const uint8_t* data, std::size_t size, uint32_t tag)
{
    if (!data || size < kHeaderSize)
        return "shorter than its header";
    if (size > UINT32_MAX)
        return "larger than 32-bit offsets reach";
    if (Get32(data) != tag)
        return "wrong tag";
    const uint32_t count = GetCount(data);
    // Dividing rather than multiplying keeps the comparison free of overflow; a 24-byte block
    // allows (24 - 8) / 8 = 2 entries.
    if (count > (size - kHeaderSize) / kEntrySize)
        return "the entries run past the end";
    // Texts are required in the order of the entries, back to back, so that checking and converting
    // them stays linear however the offsets are chosen.
    std::size_t expected = kHeaderSize + kEntrySize * std::size_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0 && GetId(data, i) < GetId(data, i - 1))
            return "the entries are not sorted by id";
        if (GetOffset(data, i) != expected)
            return "a text offset is out of place";
        std::size_t at = expected;
        // The scan moves in 2-byte steps from an even start, so every text stays on a 16-bit
        // boundary; it stops at the first 0 unit or when fewer than two bytes are left.
        while (at + 1 < size && (data[at] | data[at + 1]) != 0)
            at += 2;
        // One entry in 20 bytes: the text at 16 holds a unit at 16..17 and the 0 unit at 18..19,
        // so expected becomes 20 and equals size.
        if (at + 1 >= size)
            return "a text is not terminated";
        expected = at + 2;
    }
    if (expected != size)
        return "bytes follow the last text";
    return nullptr;
}

bool CStringTableImage::Build(std::vector<Entry>& entries, std::vector<uint8_t>& block)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    std::size_t size = kHeaderSize + kEntrySize * entries.size();
    // This is an upper bound: an odd last byte is dropped and 2 bytes are added for the
    // terminator, so 5 text bytes take 6. A 0 unit inside the text makes it shorter, which the
    // resize below trims.
    for (const Entry& entry : entries)
        size += (entry.utf16.size() & ~std::size_t(1)) + 2;
    if (size > UINT32_MAX)
        return false;

    // The zero fill already holds every terminator, so the loop only steps over them.
    block.assign(size, 0);
    Put32(block.data(), kTagUtf16);
    Put32(block.data() + 4, static_cast<uint32_t>(entries.size()));
    std::size_t at = kHeaderSize + kEntrySize * entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        uint8_t* record = block.data() + kHeaderSize + kEntrySize * i;
        Put32(record, static_cast<uint32_t>(entries[i].id));
        Put32(record + 4, static_cast<uint32_t>(at));
        // A 0 unit inside the text would end it early and move every offset behind it.
        const std::string& text = entries[i].utf16;
        for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
            if ((text[k] | text[k + 1]) == 0)
                break;
            block[at++] = static_cast<uint8_t>(text[k]);
            block[at++] = static_cast<uint8_t>(text[k + 1]);
        }
        at += 2;
    }
    // Cuts off the room left unused by texts that ended early at a 0 unit.
    block.resize(at);
    return true;
}

bool CStringTableImage::ToUtf32(const uint8_t* block, std::size_t size, std::vector<uint8_t>& image)
{
    const uint32_t count = GetCount(block);
    const std::size_t texts = kHeaderSize + kEntrySize * std::size_t(count);
    // Each 16-bit unit, terminators included, becomes four bytes.
    const std::size_t total = texts + (size - texts) * 2;
    if (total > UINT32_MAX)
        return false;
    image.assign(total, 0);
    Put32(image.data(), kTagUtf32);
    Put32(image.data() + 4, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* record = image.data() + kHeaderSize + kEntrySize * i;
        Put32(record, static_cast<uint32_t>(GetId(block, i)));
        // Offsets inside the entries stay the same and every byte after them counts twice: a text
        // at 16 stays at 16, while one at 20 moves to 24.
        Put32(record + 4, static_cast<uint32_t>(texts + (GetOffset(block, i) - texts) * 2));
    }
    // Units are zero-extended. The pairing relies on size - texts being even, which a checked
    // block guarantees.
    for (std::size_t from = texts, to = texts; from + 1 < size; from += 2, to += 4)
        Put32(image.data() + to, static_cast<uint32_t>(block[from]) | static_cast<uint32_t>(block[from + 1]) << 8);
    return true;
}

} // namespace zq::misc
