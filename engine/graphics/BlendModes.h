#pragma once

#include <cstdint>

namespace zq::graphics {

// How a draw is combined with what is already in the render target. Held as 32 bits: a value
// outside the three is carried as it is and draws with the blend factors the device has.
enum BlendModes : uint32_t {
    BlendNone = 1,     // the source replaces the destination
    BlendNormal = 2,   // source alpha over inverse source alpha
    BlendAdditive = 3, // the source times its alpha added to the destination
};

} // namespace zq::graphics
