#pragma once

namespace zq::graphics {

// How a draw is combined with what is already in the render target.
enum BlendModes {
    BlendNone = 1,     // the source replaces the destination
    BlendNormal = 2,   // source alpha over inverse source alpha
    BlendAdditive = 3, // the source times its alpha added to the destination
};

} // namespace zq::graphics
