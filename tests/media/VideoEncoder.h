#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zqtest {

struct Yuv {
    uint8_t y, u, v;
};

// Studio-range colours the tests paint frames with.
inline constexpr Yuv kRed{81, 90, 240};
inline constexpr Yuv kGreen{145, 54, 34};
inline constexpr Yuv kBlue{41, 240, 110};
inline constexpr Yuv kBlack{16, 128, 128};
inline constexpr Yuv kWhite{235, 128, 128};

// What to encode: pictures given by a function of frame and pixel, and optionally a sound track
// of interleaved float samples.
struct VideoSpec {
    int width = 16;
    int height = 16;
    int frames = 3;
    int fpsNumerator = 10;
    int fpsDenominator = 1;
    std::function<Yuv(int frame, int x, int y)> picture;
    int audioChannels = 0;
    int audioRate = 0;
    std::vector<float> audio;
    // Puts the sound's pages ahead of the pictures' (both after the headers), or behind them.
    bool audioFirst = true;
    // From 0: the pages are interleaved by time instead, each sound page behind the pictures of
    // this many seconds more (0 as most muxers write, 1 as some common encoders do).
    double audioLag = -1.0;
    // Chroma subsampling: 0 4:2:0, 2 4:2:2, 3 4:4:4 (Theora's pixel format numbers).
    int pixelFormat = 0;
    // Where the picture lies in the coded frame, whose sides are rounded up to 16.
    int pictureX = 0;
    int pictureY = 0;
};

// An Ogg file with one Theora stream (every frame a key frame, best quality) and, with audio
// channels, one Vorbis stream.
std::string EncodeVideo(const VideoSpec& spec);

// A spec of solid frames, one colour each.
VideoSpec SolidFrames(int width, int height, const std::vector<Yuv>& colours, int fps = 10);

} // namespace zqtest
