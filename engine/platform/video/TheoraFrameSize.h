#pragma once

#include <theora/theoradec.h>

#include <cstdint>
#include <string>

namespace zq::platform::video {

// The largest side of a video's coded frame, and so of the picture shown from it. The decoder sizes
// its planes by the coded frame (three of them, and a working copy), not by the picture, and takes
// seconds to clear them at each key frame: a header of a few bytes claiming 32768 x 32768 asks for
// gigabytes. A surface has 16-bit sides, and no video the engine plays is larger than a texture of
// this size.
constexpr uint32_t kMaxVideoSide = 4096;

// The one rule both video readers (the kit's clips and the video objects' stream) apply to the
// Theora headers before the decoder is made: false, with the reason, for a coded frame or a picture
// that is empty, over kMaxVideoSide a side, or a picture outside its frame.
bool IsTheoraFrameAllowed(const th_info& info, std::string& reason);

} // namespace zq::platform::video
