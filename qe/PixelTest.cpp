#include "qe/PixelTest.h"

#include "engine/graphics/Texture.h"
#include "engine/graphics/TexturesAlpha.h"

#include <cstdint>

namespace qe {

bool IsTextureOpaqueAt(const zq::graphics::CTexture& texture, int time, int x, int y)
{
    const zq::graphics::CTexturesAlpha& masks = zq::graphics::CTexturesAlpha::Instance();
    if (masks.IsLoaded())
        return masks.IsTextureOpaqueAt(texture, x, y);
    const int frame = texture.GetFrameByTime(time);
    // A negative coordinate wraps to one far outside the frame, which finds no pixel.
    const uint32_t* pixel = texture.Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), frame);
    if (!pixel) {
        texture.CreateBuffer();
        texture.LoadBuffer();
        pixel = texture.Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), frame);
    }
    return pixel && (*pixel >> 24) != 0;
}

} // namespace qe
