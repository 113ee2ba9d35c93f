#pragma once

#include "tools/zqfontgen/FontData.h"

#include <string>

namespace zq::tools {

// The font description file the engine's font manager reads:
//
//   <Font Padding="l t r b" Space=".." PixHeight=".." Baseline=".." SymbolGap=".." LineGap=".."
//         KernPairs="AV To .." KernData="-1 -2 .." >
//   <Char Code="A" Width="10" Rect="x1 y1 x2 y2" />
//   </Font>
//
// The attributes of Font come in the order the reader needs (Padding before PixHeight before
// Baseline). Rect's x2 is one past the cell's right column while y2 is its bottom row, because the
// reader takes the width as x2 - x1 and the height as y2 - y1 + 1. Kerning pairs that would hold a
// space are left out: the pairs are separated by spaces.
class CFontDescription
{
public:
    static std::string Build(const FontData& font);
};

} // namespace zq::tools
