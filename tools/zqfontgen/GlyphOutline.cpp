#include "tools/zqfontgen/GlyphOutline.h"

#include <algorithm>
#include <cmath>

namespace zq::tools {

RasterGlyph CGlyphOutline::Make(const RasterGlyph& glyph, int width)
{
    RasterGlyph out = glyph;
    if (width <= 0 || glyph.width <= 0 || glyph.rows <= 0)
        return out;
    out.left = glyph.left - width;
    out.top = glyph.top + width;
    out.width = glyph.width + 2 * width;
    out.rows = glyph.rows + 2 * width;
    out.coverage.assign(static_cast<size_t>(out.width) * out.rows, 0);
    // A source pixel lends its coverage in full up to width - 0.5 away, fading to nothing at width + 0.5.
    const double reach = width + 0.5;
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // (x, y) of the outline is (x - width, y - width) of the glyph.
            const int gx = x - width;
            const int gy = y - width;
            double best = 0.0;
            for (int sy = std::max(0, gy - width - 1); sy <= std::min(glyph.rows - 1, gy + width + 1); ++sy) {
                for (int sx = std::max(0, gx - width - 1); sx <= std::min(glyph.width - 1, gx + width + 1); ++sx) {
                    const uint8_t c = glyph.coverage[static_cast<size_t>(sy) * glyph.width + sx];
                    if (c == 0)
                        continue;
                    const double distance = std::hypot(sx - gx, sy - gy);
                    const double weight = std::clamp(reach - distance, 0.0, 1.0);
                    best = std::max(best, c * weight);
                }
            }
            out.coverage[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(std::lround(best));
        }
    }
    return out;
}

} // namespace zq::tools
