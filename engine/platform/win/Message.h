#pragma once

#include <cstdint>

namespace zq::platform {

// A window is named by its SDL window id; 0 is no window.
using WindowHandle = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// One window message: what the window procedure receives, plus the result it gives back, the
// tick count (milliseconds) at which the message was queued and the modifier keys (SDL_Keymod
// bits) held when its input happened. Windows answers the last from a key state that moves with
// the messages read; here the message carries it, since SDL's live state is that after every event
// read so far: a quick Ctrl+A is already released when its key message is handled.
struct Message
{
    WindowHandle window = 0;
    uint32_t msg = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    LResult result = 0;
    uint32_t time = 0;
    uint16_t modifiers = 0;
};

// Packing as the Windows macros do it: two 16-bit words in the low 32 bits, zero-extended.
constexpr LParam MakeLParam(int low, int high)
{
    return static_cast<LParam>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

constexpr WParam MakeWParam(int low, int high)
{
    return static_cast<WParam>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

constexpr uint16_t LoWord(uintptr_t value)
{
    return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HiWord(uintptr_t value)
{
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}

// Mouse coordinates are signed 16-bit words: a captured mouse left or above the window is negative.
constexpr int GetXLParam(LParam lParam)
{
    return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
}
constexpr int GetYLParam(LParam lParam)
{
    return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
}

// Wheel messages: the signed delta (120 per notch) in the high word, the MK_ flags in the low word.
constexpr int GetWheelDeltaWParam(WParam wParam)
{
    return static_cast<int16_t>(HiWord(wParam));
}
constexpr unsigned GetKeyStateWParam(WParam wParam)
{
    return LoWord(wParam);
}

} // namespace zq::platform
