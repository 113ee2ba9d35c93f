/*
 * Converts replay input events to and from their 16-byte little-endian record, whatever the host
 * byte order. On construction it packs the kind and modifier nibbles into one byte, and point
 * coordinates into one word.
 */
#include "engine/core/InputEvent.h"

#include <cstring>

namespace zq::replay {

uint32_t ReadLe32(const uint8_t* bytes)
{
    // The lowest byte comes first: 01 02 03 04 reads as 0x04030201.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteLe32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

InputEvent InputEvent::MakePoint(int32_t time, unsigned kind, unsigned modifiers, uint16_t value, int x, int y)
{
    InputEvent e;
    e.time = time;
    // E.g. kind 5 with modifiers 3 gives 0x35; higher bits are dropped.
    e.kindAndModifiers = static_cast<uint8_t>((kind & 0x0F) | ((modifiers & 0x0F) << 4));
    e.value = value;
    // Going through uint16_t keeps the low word: x = -1 is stored as 0xFFFF and read back by GetX
    // as -1, while 70000 is stored as 4464.
    e.data = static_cast<uint32_t>(static_cast<uint16_t>(x)) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
    return e;
}

InputEvent InputEvent::MakeKey(int32_t time, unsigned kind, unsigned modifiers, uint16_t value, uint32_t lParam)
{
    InputEvent e;
    e.time = time;
    e.kindAndModifiers = static_cast<uint8_t>((kind & 0x0F) | ((modifiers & 0x0F) << 4));
    e.value = value;
    e.data = lParam;
    return e;
}

InputEvent InputEvent::Read(const uint8_t* bytes)
{
    InputEvent e;
    e.time = static_cast<int32_t>(ReadLe32(bytes));
    e.kindAndModifiers = bytes[4];
    // Byte 5 and bytes 12 to 15 are not read.
    e.value = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
    e.data = ReadLe32(bytes + 8);
    return e;
}

void InputEvent::Write(uint8_t* bytes) const
{
    // Zero-filled first, so the unused byte 5 and bytes 12 to 15 are written as 0.
    std::memset(bytes, 0, kSize);
    WriteLe32(bytes, static_cast<uint32_t>(time));
    bytes[4] = kindAndModifiers;
    bytes[6] = static_cast<uint8_t>(value);
    bytes[7] = static_cast<uint8_t>(value >> 8);
    WriteLe32(bytes + 8, data);
}

} // namespace zq::replay
