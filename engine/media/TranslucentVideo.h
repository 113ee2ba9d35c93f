#pragma once

#include "engine/media/TheoraVideo.h"

namespace zq::graphics {

// An Ogg/Theora colour video with a second video of the same frame size whose luma is the alpha.
class CTranslucentVideo : public CTheoraVideo {
public:
    CTranslucentVideo() : CTheoraVideo(2) {}

    // False when either file cannot be loaded or their frame sizes differ.
    bool LoadFromFile(const char* colour, const char* alpha);
};

} // namespace zq::graphics
