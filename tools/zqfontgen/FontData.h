#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

// One glyph as the description file lists it: its advance and its cell in the atlas. The cell is the
// whole quad the engine draws: it starts padding-left pixels before the pen and at the line's top, and
// is as tall as the line with its padding.
struct FontGlyph
{
    uint32_t code = 0;
    int advance = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The amount added to the pen when right follows left.
struct FontKerningPair
{
    uint32_t left = 0;
    uint32_t right = 0;
    int amount = 0;
};

// The attributes of the description's root element, as written in the file.
struct FontMetrics
{
    int paddingLeft = 0;
    int paddingTop = 0;
    int paddingRight = 0;
    int paddingBottom = 0;
    int space = 0;
    int pixHeight = 0; // the cell height, padding included
    int baseline = 0;
    int symbolGap = 0;
    int lineGap = 0;
};

// A generated font: metrics, glyphs sorted by code, kerning pairs sorted by (left, right), and the
// atlas in 8-bit RGBA rows, top row first.
struct FontData
{
    FontMetrics metrics;
    std::vector<FontGlyph> glyphs;
    std::vector<FontKerningPair> kerning;
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::vector<uint8_t> atlasPixels;
};

} // namespace zq::tools
