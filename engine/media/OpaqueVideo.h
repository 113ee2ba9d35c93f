#pragma once

#include "engine/media/TheoraVideo.h"

namespace zq::graphics {

// An Ogg/Theora video played into a texture on the main thread, alpha 255 throughout.
class COpaqueVideo : public CTheoraVideo {
public:
    COpaqueVideo() : CTheoraVideo(1) {}

    // False for a missing or empty file, and (logged) for one without a usable Theora stream.
    bool LoadFromFile(const char* name);
};

} // namespace zq::graphics
