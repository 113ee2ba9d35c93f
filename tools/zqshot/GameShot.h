#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

// The game itself (tavo's program entry and application) on a game folder, headless: the start-up,
// the loading window with its slideshow on a clock that moves 20 ms a frame (so the logos take no
// real time), "Run", then a number of frames of what the scripts show; the last frame's picture is
// read back before it is presented.
class CGameShot {
public:
    struct Result {
        bool ran = false;  // the game reached "Run"
        std::vector<uint32_t> pixels;  // 1024 x 768, 0xAARRGGBB, top row first; empty when not read
        double startSeconds = 0.0;  // wall time from the program entry to the first frame after "Run"
        double startCpuSeconds = 0.0;  // the process's CPU time (all its threads) over the same span
    };

    // framesAfterRun 0 stops at the first frame after "Run" without reading the picture.
    static Result Run(const std::string& folder, int framesAfterRun);
};

} // namespace zq::tools
