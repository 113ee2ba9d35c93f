#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

// The sample game's window icon, drawn by code: a lit lantern on a dark blue rounded square, with
// soft (anti-aliased) edges and a transparent outside.
class CLanternIcon {
public:
    static constexpr int kSize = 64;

    // kSize x kSize pixels, 0xAARRGGBB, row by row from the top.
    static std::vector<uint32_t> Draw();
    // The picture as a 32-bit BMP with its alpha channel (what the window takes); false with the
    // reason in error.
    static bool Encode(std::string& bmp, std::string& error);
    // That BMP at the path, whole or not at all (WriteWholeFile); false with the reason in error.
    static bool Write(const std::string& path, std::string& error);
};

} // namespace zq::tools
