#pragma once

#include "engine/core/Log.h"
#include "engine/graphics/UVRect.h"
#include "engine/misc/Rect.h"

#include <cmath>

namespace zq::graphics {

// The pieces of a nine-slice box. The source is cut into thirds: the four corners keep their size,
// the edges and the centre are tiled in whole tiles of a corner's size plus one cut tile that
// shows the same share of its cell. A box no larger than the source in either direction (or
// exactly its size) is the source stretched once.
class CTextureBox {
public:
    // More pieces than this (a tiny source in a huge box, from a script) would stall the frame:
    // such a box is drawn stretched instead, with a log line.
    static constexpr double kMaxPieces = 1 << 20;

    // Calls piece(Rect<float> dest, UVRect cell) for every piece, row by row from the top, each row
    // from left to right. sw, sh: the source's size in pixels; uv: its texture coordinates. A
    // source without size, or sizes that are not numbers, give no pieces. A cut tile under one
    // pixel is left out, and the pieces after it move up or left by as much.
    template <typename Piece>
    static void Layout(float sw, float sh, const misc::Rect<float>& dest, const UVRect& uv, Piece&& piece)
    {
        const float w = dest.width;
        const float h = dest.height;
        if (!(sw > 0.0f && sh > 0.0f) || !std::isfinite(sw) || !std::isfinite(sh) || !std::isfinite(w) ||
            !std::isfinite(h))
            return;
        if (sw > w || sh > h || (sw == w && sh == h)) {
            piece(dest, uv);
            return;
        }
        const float cw = sw / 3.0f;
        const float ch = sh / 3.0f;
        const float columns = std::floor((w - 2.0f * cw) / cw);
        const float rows = std::floor((h - 2.0f * ch) / ch);
        if ((static_cast<double>(columns) + 3.0) * (static_cast<double>(rows) + 3.0) > kMaxPieces) {
            diag::CLog::Instance().Print("renderer", diag::LogError,
                                         "a box of %.0f x %.0f tiles is drawn stretched", columns, rows);
            piece(dest, uv);
            return;
        }
        const int n = static_cast<int>(columns);
        const int m = static_cast<int>(rows);
        const float rw = w - static_cast<float>(n + 2) * cw;
        const float rh = h - static_cast<float>(m + 2) * ch;

        // Thirds of the texture coordinates.
        const float uA = uv.u1 + (uv.u2 - uv.u1) / 3.0f;
        const float uB = uv.u1 + 2.0f * (uv.u2 - uv.u1) / 3.0f;
        const float vA = uv.v1 + (uv.v2 - uv.v1) / 3.0f;
        const float vB = uv.v1 + 2.0f * (uv.v2 - uv.v1) / 3.0f;

        // One row: its height and v range; the columns follow the same pattern in u.
        struct Band {
            float size;
            float from;
            float to;
        };
        const Band top{ch, uv.v1, vA};
        const Band middle{ch, vA, vB};
        const Band cutMiddle{rh, vA, vA + (vB - vA) * rh / ch};
        const Band bottom{ch, vB, uv.v2};
        const Band left{cw, uv.u1, uA};
        const Band centre{cw, uA, uB};
        const Band cutCentre{rw, uA, uA + (uB - uA) * rw / cw};
        const Band right{cw, uB, uv.u2};

        float y = dest.y;
        auto row = [&](const Band& r) {
            float x = dest.x;
            auto cell = [&](const Band& c) {
                piece(misc::Rect<float>(x, y, c.size, r.size), UVRect(c.from, r.from, c.to, r.to));
                x += c.size;
            };
            cell(left);
            for (int i = 0; i < n; ++i)
                cell(centre);
            if (rw >= 1.0f)
                cell(cutCentre);
            cell(right);
            y += r.size;
        };
        row(top);
        for (int j = 0; j < m; ++j)
            row(middle);
        if (rh >= 1.0f)
            row(cutMiddle);
        row(bottom);
    }
};

} // namespace zq::graphics
