/*
 * Tests CTextureBox::Layout, which cuts a destination box into pieces and passes each one, with
 * its texture coordinates, to a callback. The helpers gather those pieces into a vector and build
 * the expected ones from bands: Repeat and operator+ put the columns and rows together, Grid
 * crosses them row by row, and ExpectPieces compares the two lists within a tolerance. With a 30 x
 * 30 source every cell is 10 pixels and a third of the given coordinates. The tests cover tiling
 * with cut tiles, sub-ranges of the texture, and the inputs that give one stretched piece or none.
 */
#include "engine/graphics/TextureBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using zq::graphics::CTextureBox;
using zq::graphics::UVRect;
using zq::misc::Rect;

namespace {

struct Piece {
    Rect<float> dest;
    UVRect uv;
};

std::vector<Piece> Layout(float sw, float sh, const Rect<float>& dest, const UVRect& uv = UVRect(0, 0, 1, 1))
{
    std::vector<Piece> pieces;
    // The lambda keeps the pieces in the order Layout reports them, and ExpectPieces compares them
    // in that order.
    CTextureBox::Layout(sw, sh, dest, uv, [&](const Rect<float>& r, const UVRect& c) { pieces.push_back({r, c}); });
    return pieces;
}

// One column or row of the box: where it starts, its size and its share of the texture.
struct Band {
    // at and size are pixels in the destination; from and to are the texture coordinates along
    // that axis.
    float at, size, from, to;
};

// Columns x rows, row by row from the top.
std::vector<Piece> Grid(const std::vector<Band>& columns, const std::vector<Band>& rows)
{
    std::vector<Piece> pieces;
    for (const Band& r : rows) {
        for (const Band& c : columns)
            pieces.push_back({Rect<float>(c.at, r.at, c.size, r.size), UVRect(c.from, r.from, c.to, r.to)});
    }
    return pieces;
}

// bands is taken by value so the caller's list is not changed. Repeat({left}, centre, 8, 10) gives
// left at 0, then centre at 10, 20 and so on up to 80.
std::vector<Band> Repeat(std::vector<Band> bands, Band b, int n, float step)
{
    for (int i = 0; i < n; ++i, b.at += step)
        bands.push_back(b);
    return bands;
}

std::vector<Band> operator+(std::vector<Band> a, const std::vector<Band>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void ExpectPieces(const std::vector<Piece>& got, const std::vector<Piece>& want, const std::string& what)
{
    // The ASSERT returns from this helper only, and it does so before a short list could be
    // indexed past its end.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const Piece& g = got[i];
        const Piece& w = want[i];
        // Positions are checked to 1e-4 pixels and texture coordinates, which are fractions of the
        // texture, to 1e-6.
        EXPECT_NEAR(g.dest.x, w.dest.x, 1e-4) << what << " piece " << i;
        EXPECT_NEAR(g.dest.y, w.dest.y, 1e-4) << what << " piece " << i;
        EXPECT_NEAR(g.dest.width, w.dest.width, 1e-4) << what << " piece " << i;
        EXPECT_NEAR(g.dest.height, w.dest.height, 1e-4) << what << " piece " << i;
        EXPECT_NEAR(g.uv.u1, w.uv.u1, 1e-6) << what << " piece " << i;
        EXPECT_NEAR(g.uv.v1, w.uv.v1, 1e-6) << what << " piece " << i;
        EXPECT_NEAR(g.uv.u2, w.uv.u2, 1e-6) << what << " piece " << i;
        EXPECT_NEAR(g.uv.v2, w.uv.v2, 1e-6) << what << " piece " << i;
    }
}

constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

} // namespace

TEST(TextureBox, EdgesAndCentreAreTiledAndCutTilesShowTheirShare)
{
    struct Case {
        const char* what;
        Rect<float> dest;
        std::vector<Piece> want;
    };
    const Band left{0, 10, 0, kThird}, centre{10, 10, kThird, kTwoThirds};
    const Band top{0, 10, 0, kThird}, middle{10, 10, kThird, kTwoThirds};
    // In 100 x 45, the columns are 10 + 8 * 10 + 10 = 100 wide. The rows are 10 + 2 * 10, then a
    // cut row of 5 at 30, then the bottom row at 35. The cut row's v runs from 1/3 to 1/3 + 5/10 *
    // 1/3 = 0.5.
    const Case cases[] = {
        // 8 whole columns and no cut one; 2 whole rows and a cut row of 5 showing the upper half of
        // the middle third.
        {"100 x 45", Rect<float>(0, 0, 100, 45),
         Grid(Repeat({left}, centre, 8, 10) + std::vector<Band>{{90, 10, kTwoThirds, 1}},
              Repeat({top}, middle, 2, 10) + std::vector<Band>{{30, 5, kThird, 0.5f}, {35, 10, kTwoThirds, 1}})},
        // 7 whole columns and a cut one of 5, placed at the box's corner.
        {"95 x 30 at (5, 5)", Rect<float>(5, 5, 95, 30),
         Grid(Repeat({{5, 10, 0, kThird}}, {15, 10, kThird, kTwoThirds}, 7, 10) +
              std::vector<Band>{{85, 5, kThird, 0.5f}, {90, 10, kTwoThirds, 1}},
              {{5, 10, 0, kThird}, {15, 10, kThird, kTwoThirds}, {25, 10, kTwoThirds, 1}})},
        // A cut column under one pixel is left out: the right column moves left by as much.
        {"100.5 x 30", Rect<float>(0, 0, 100.5f, 30),
         Grid(Repeat({left}, centre, 8, 10) + std::vector<Band>{{90, 10, kTwoThirds, 1}},
              {top, middle, {20, 10, kTwoThirds, 1}})},
    };
    for (const Case& c : cases)
        ExpectPieces(Layout(30, 30, c.dest), c.want, c.what);
}

TEST(TextureBox, CellsAreThirdsOfTheGivenCoordinates)
{
    // The second frame of a strip: u from 0.5 to 1.
    const std::vector<Piece> pieces = Layout(30, 30, Rect<float>(0, 0, 40, 40), UVRect(0.5f, 0, 1, 1));
    // A 40 x 40 box is a 10 pixel edge, two 10 pixel centres and a 10 pixel edge on each axis, so
    // 4 x 4 = 16 pieces.
    ASSERT_EQ(pieces.size(), 16u);
    EXPECT_NEAR(pieces[0].uv.u1, 0.5f, 1e-6);
    EXPECT_NEAR(pieces[0].uv.u2, 0.5f + 0.5f / 3, 1e-6);
    // Piece 1 is the first centre column. It ends two thirds into the 0.5 wide range: 0.5 + 2 *
    // 0.5 / 3 = 0.5 + 1/3.
    EXPECT_NEAR(pieces[1].uv.u2, 0.5f + 1.0f / 3, 1e-6);
    EXPECT_NEAR(pieces[15].uv.u2, 1.0f, 1e-6);
}

TEST(TextureBox, SourcesNoSmallerThanTheBoxAreStretchedOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float sw, sh;
        Rect<float> dest;
        size_t pieces;
    };
    // A box no bigger than the source on one axis, and the 3 x 3 source in a 100000 box, each
    // expect a single piece. A zero, NaN or infinite size on either side expects none.
    const Case cases[] = {
        {"narrower box", 30, 30, Rect<float>(0, 0, 29, 60), 1},
        {"lower box", 30, 30, Rect<float>(0, 0, 60, 29), 1},
        {"the source's size", 30, 30, Rect<float>(0, 0, 30, 30), 1},
        {"a source of one pixel in a huge box", 3, 3, Rect<float>(0, 0, 100000, 100000), 1},
        {"no source width", 0, 30, Rect<float>(0, 0, 60, 60), 0},
        {"source size not a number", nan, 30, Rect<float>(0, 0, 60, 60), 0},
        {"infinite source", inf, 30, Rect<float>(0, 0, 60, 60), 0},
        {"box size not a number", 30, 30, Rect<float>(0, 0, nan, 60), 0},
        {"infinite box", 30, 30, Rect<float>(0, 0, inf, 60), 0},
    };
    for (const Case& c : cases) {
        const std::vector<Piece> pieces = Layout(c.sw, c.sh, c.dest, UVRect(0.1f, 0.2f, 0.3f, 0.4f));
        ASSERT_EQ(pieces.size(), c.pieces) << c.what;
        if (c.pieces == 1) {
            // A single piece covers the whole box and keeps the given coordinates unchanged.
            EXPECT_EQ(pieces[0].dest, c.dest) << c.what;
            EXPECT_EQ(pieces[0].uv, UVRect(0.1f, 0.2f, 0.3f, 0.4f)) << c.what;
        }
    }
}
