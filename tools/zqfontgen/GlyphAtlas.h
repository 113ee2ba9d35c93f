#pragma once

#include <cstdint>
#include <vector>

namespace zq::tools {

// The picture holding every glyph cell: 8-bit RGBA, straight alpha, top row first. Its sides are powers
// of two, as textures are normally made, and it is at least as wide as it is tall.
class CGlyphAtlas
{
public:
    static constexpr int kMinSize = 64;
    // Glyph rectangles are 16-bit in the font files; this stays well inside.
    static constexpr int kMaxSize = 4096;

    struct Cell
    {
        int width = 0;
        int height = 0;
        int x = 0; // set by Pack
        int y = 0;
    };

    // Places the cells left to right in rows, in the given order, in the smallest atlas that holds
    // them. False when none up to kMaxSize does or a cell has a negative size.
    bool Pack(std::vector<Cell>& cells);

    // Every pixel gets the colour's red, green and blue with alpha 0, so filtering at the edge of a
    // glyph blends towards the colour of its outer edge.
    void Clear(uint32_t argb);
    // Draws coverage rows (width × rows bytes) at x, y in the colour, over what the atlas holds there
    // (straight alpha): on a cleared atlas alpha = coverage × the colour's alpha / 255. Pixels of no
    // coverage keep what they hold; pixels outside the atlas are dropped.
    void Draw(int x, int y, const uint8_t* coverage, int width, int rows, uint32_t argb);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    const std::vector<uint8_t>& GetPixels() const { return m_Pixels; }
    std::vector<uint8_t>& GetPixels() { return m_Pixels; }

private:
    // The height the cells take in rows of the given width, or -1 when a cell is wider.
    static int RowsHeight(std::vector<Cell>& cells, int width);

    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Pixels;
};

} // namespace zq::tools
