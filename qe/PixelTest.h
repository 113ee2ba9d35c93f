#pragma once

namespace zq::graphics {
class CTexture;
}

namespace qe {

// Whether the texture's pixel (x, y) of the frame shown at animation time t is opaque (any alpha
// above 0): from the alpha masks when they are loaded, else from the texture's system-memory copy,
// made from the device texture when missing.
bool IsTextureOpaqueAt(const zq::graphics::CTexture& texture, int time, int x, int y);

} // namespace qe
