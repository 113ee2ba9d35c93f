#pragma once

#include "tools/zqfontgen/FontRasterizer.h"

namespace zq::tools {

// The outline drawn under a glyph so that it reads on any background: the glyph's coverage spread by
// a disc as wide as the outline, its outer edge anti-aliased. It covers the glyph's own pixels too
// (the glyph is drawn over it) and is the glyph's box grown by the width on every side, placed so
// that the glyph sits in its middle.
class CGlyphOutline
{
public:
    static constexpr int kMaxWidth = 8;

    // The outline of the glyph, width pixels wide (0: a copy of the glyph).
    static RasterGlyph Make(const RasterGlyph& glyph, int width);
};

} // namespace zq::tools
