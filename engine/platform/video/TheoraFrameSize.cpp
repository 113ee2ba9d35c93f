/*
 * Checks a Theora stream's header sizes before any decoder is made. The coded frame must be 1 to
 * kMaxVideoSide a side, and the picture must be non-empty and lie inside that frame. On failure a
 * readable reason goes into the caller's string.
 */
#include "engine/platform/video/TheoraFrameSize.h"

#include <cstdio>

namespace zq::platform::video {

bool IsTheoraFrameAllowed(const th_info& info, std::string& reason)
{
    char text[128];
    if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > kMaxVideoSide ||
        info.frame_height > kMaxVideoSide) {
        // With every number at its widest of ten digits, either message still fits the 128 bytes
        // of text.
        std::snprintf(text, sizeof(text), "a coded frame of %ux%u is not between 1 and %u a side",
                      info.frame_width, info.frame_height, kMaxVideoSide);
        reason = text;
        return false;
    }
    // Both sums stay in 32 bits: libtheora reads the picture's offset as a byte and its sides as
    // 24-bit values.
    if (info.pic_width == 0 || info.pic_height == 0 || info.pic_x + info.pic_width > info.frame_width ||
        info.pic_y + info.pic_height > info.frame_height) {
        std::snprintf(text, sizeof(text),
                      "a picture of %ux%u at %u,%u is not within its coded frame of %ux%u", info.pic_width,
                      info.pic_height, info.pic_x, info.pic_y, info.frame_width, info.frame_height);
        reason = text;
        return false;
    }
    return true;
}

} // namespace zq::platform::video
