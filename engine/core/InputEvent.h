#pragma once

#include <cstddef>
#include <cstdint>

namespace zq::replay {

// What an input event replays as.
enum EventKind : uint8_t {
    EventMouseDown = 0,
    EventMouseUp = 1,
    EventMouseMove = 2,
    EventDoubleClick = 3,
    EventMouseWheel = 4,
    EventKeyDown = 5,
    EventKeyUp = 6,
    EventChar = 7,
};

// One recorded input event, 16 bytes little-endian in a replay file:
//   i32 time (ms since recording started), u8 kind (bits 0-3) and modifiers (bits 4-7), u8 0,
//   u16 button, wheel notches, key code or character,
//   u32 data: the point's x and y as two 16-bit words (mouse kinds) or the key message's lParam,
//   4 bytes 0.
struct InputEvent {
    static constexpr std::size_t kSize = 16;

    int32_t time = 0;
    uint8_t kindAndModifiers = 0;
    uint16_t value = 0;
    uint32_t data = 0;

    unsigned GetKind() const { return kindAndModifiers & 0x0F; }
    unsigned GetModifiers() const { return kindAndModifiers >> 4; }
    int16_t GetX() const { return static_cast<int16_t>(data & 0xFFFF); }
    int16_t GetY() const { return static_cast<int16_t>(data >> 16); }

    // The low 4 bits of the modifiers are kept; a point keeps the low 16 bits of each coordinate.
    static InputEvent MakePoint(int32_t time, unsigned kind, unsigned modifiers, uint16_t value, int x, int y);
    static InputEvent MakeKey(int32_t time, unsigned kind, unsigned modifiers, uint16_t value, uint32_t lParam);

    static InputEvent Read(const uint8_t* bytes);
    void Write(uint8_t* bytes) const;
};

// The two u32 values in front of the events of a replay file.
constexpr uint32_t kReplayRecordSize = 16;
constexpr std::size_t kReplayHeaderSize = 8;

uint32_t ReadLe32(const uint8_t* bytes);
void WriteLe32(uint8_t* bytes, uint32_t value);

} // namespace zq::replay
