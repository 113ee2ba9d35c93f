/*
 * Lays glyph cells out in rows and paints coverage into an RGBA atlas. Pack tries widths from
 * kMinSize upward, keeps the first one whose rows fit no taller than the width, and allocates
 * zeroed pixels. Clear and Draw work only within the pixels Pack allocated, so before a successful
 * Pack they change nothing.
 */
#include "tools/zqfontgen/GlyphAtlas.h"

#include <algorithm>

namespace zq::tools {

int CGlyphAtlas::RowsHeight(std::vector<Cell>& cells, int width)
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (Cell& cell : cells) {
        if (cell.width > width)
            return -1;
        // A cell that overflows the row starts a new row below the tallest cell so far: widths 40
        // and 30 at width 64 put the 30 at x 0 of the second row.
        if (x + cell.width > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        cell.x = x;
        cell.y = y;
        x += cell.width;
        rowHeight = std::max(rowHeight, cell.height);
    }
    return y + rowHeight;
}

bool CGlyphAtlas::Pack(std::vector<Cell>& cells)
{
    for (const Cell& cell : cells) {
        if (cell.width < 0 || cell.height < 0)
            return false;
    }
    // The widths tried are 64, 128 and so on up to 4096. The cells keep the places from the width
    // that succeeds, since that is the last RowsHeight call.
    for (int width = kMinSize; width <= kMaxSize; width *= 2) {
        const int used = RowsHeight(cells, width);
        if (used < 0 || used > width)
            continue;
        int height = 1;
        // Rows using 70 pixels give a height of 128, and cells that all have zero height give 1.
        while (height < used)
            height *= 2;
        m_Width = width;
        m_Height = height;
        m_Pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        return true;
    }
    return false;
}

void CGlyphAtlas::Clear(uint32_t argb)
{
    for (size_t i = 0; i + 3 < m_Pixels.size(); i += 4) {
        m_Pixels[i] = static_cast<uint8_t>(argb >> 16);
        m_Pixels[i + 1] = static_cast<uint8_t>(argb >> 8);
        m_Pixels[i + 2] = static_cast<uint8_t>(argb);
        m_Pixels[i + 3] = 0;
    }
}

void CGlyphAtlas::Draw(int x, int y, const uint8_t* coverage, int width, int rows, uint32_t argb)
{
    const unsigned alpha = argb >> 24;
    for (int row = 0; row < rows; ++row) {
        const int py = y + row;
        if (py < 0 || py >= m_Height)
            continue;
        for (int column = 0; column < width; ++column) {
            const int px = x + column;
            if (px < 0 || px >= m_Width)
                continue;
            // Coverage 255 at colour alpha 128 gives 128. A source of 0 leaves the pixel alone,
            // which also keeps total above zero for the divisions below.
            const unsigned source = (coverage[static_cast<size_t>(row) * width + column] * alpha + 127) / 255;
            if (source == 0)
                continue;
            uint8_t* pixel = &m_Pixels[(static_cast<size_t>(py) * m_Width + px) * 4];
            // Weights times 255: the source's, what shows of the pixel under it, and their sum.
            const unsigned mine = source * 255;
            const unsigned under = pixel[3] * (255 - source);
            const unsigned total = mine + under;
            const unsigned channels[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<uint8_t>((channels[i] * mine + pixel[i] * under + total / 2) / total);
            // On a cleared pixel, under is 0, so the channels become the colour's and alpha
            // becomes source.
            pixel[3] = static_cast<uint8_t>((total + 127) / 255);
        }
    }
}

} // namespace zq::tools
