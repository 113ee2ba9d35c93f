/*
 * Checks CTexture's animation timing, copy ownership, frame rectangles and pixel addressing
 * against TextureInfo blocks built by hand. MakeInfo fills a block and hands it to a texture. The
 * texture takes the block over unless the block is flagged shared; in that case the test frees it
 * itself once every texture using it is gone. Time lookups walk the summed delays of the frame
 * map, and pixel lookups go through a frame's UV rectangle into the surface buffer.
 */
#include "GraphicsTestSupport.h"

#include "engine/graphics/Texture.h"

#include <vector>

using namespace zq::graphics;

namespace {

// An owned description with the delays (ms per frame) and the frame map, its total summed the
// way builders sum it.
TextureInfo* MakeInfo(uint32_t type, const std::vector<int16_t>& delays, const std::vector<int8_t>& map,
                      uint16_t rects = 1)
{
    // The block is sized for the given count of rectangles, and its delay and map arrays have
    // kMaxFrames slots each.
    TextureInfo* info = TextureInfo::Allocate(rects);
    info->name = "anim";
    info->animType = type;
    info->frameCount = static_cast<uint8_t>(delays.size());
    info->mapLength = static_cast<uint8_t>(map.size());
    // Slots past the given lists are set to -1, so nothing left over from allocation is read as a
    // delay or a frame.
    for (size_t i = 0; i < TextureInfo::kMaxFrames; ++i) {
        info->delays[i] = i < delays.size() ? delays[i] : -1;
        info->frameMap[i] = i < map.size() ? map[i] : -1;
    }
    // Rectangle i spans u from 0.1 i to 0.1 i + 0.1 over the full height, so rectangle 2 is (0.2,
    // 0, 0.3, 1), as the rectangle test expects.
    for (uint16_t i = 0; i < rects; ++i)
        info->Rects()[i] = UVRect(0.1f * i, 0, 0.1f * i + 0.1f, 1);
    // Sums the map's delays into the total that lookups wrap by, so it must come after the delays
    // and the map are written.
    info->UpdateTotalTime();
    return info;
}

} // namespace

TEST(Texture, FrameByTime)
{
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<int16_t> delays;
        std::vector<int8_t> map;
        std::vector<std::pair<int, int>> times; // t -> frame
    };
    // In the ping-pong case the map 0,1,2,1 already walks back, so the total is 50 + 60 + 70 + 60
    // = 240, and t = 120 lands in entry 2, which starts at 110. In the clamped case 40000 ms is
    // kept at 32767, so t = 40000 agrees with 7233 into the loop, which is frame 0. Map entries 40
    // and -1 add no time, so t = 150 passes entry 0's 100 ms and falls into entry 3, which is
    // frame 1.
    const Case cases[] = {
        {"loop 100, 100",
         TextureInfo::AnimLoop,
         {100, 100},
         {0, 1},
         {{0, 0}, {99, 0}, {100, 1}, {150, 1}, {199, 1}, {200, -1}, {250, 0}, {400, 0}, {-50, 0}}},
        {"once: at or past the end the last map entry",
         TextureInfo::AnimOnce,
         {100, 100},
         {0, 1},
         {{150, 1}, {199, 1}, {200, 1}, {5000, 1}}},
        {"ping-pong through a map",
         TextureInfo::AnimPingPong,
         {50, 60, 70},
         {0, 1, 2, 1},
         {{0, 0}, {100, 1}, {120, 2}, {239, 1}, {240, -1}, {241, 0}}},
        {"no frames", TextureInfo::AnimLoop, {}, {}, {{0, -1}, {100, -1}}},
        {"one frame", TextureInfo::AnimLoop, {100}, {0}, {{0, 0}, {1000, 0}}},
        {"frames without a map", TextureInfo::AnimLoop, {100, 100}, {}, {{0, -1}}},
        {"a map of one entry", TextureInfo::AnimLoop, {100, 100, 100}, {2}, {{0, 2}, {1000, 2}}},
        {"no delays: frame 0 at any time, nothing divided",
         TextureInfo::AnimLoop,
         {0, 0, 0},
         {0, 1, 2},
         {{0, 0}, {1, 0}, {500, 0}, {-5, 0}}},
        {"map entries naming no frame count no time",
         TextureInfo::AnimLoop,
         {100, 100},
         {0, 40, -1, 1},
         {{50, 0}, {150, 1}}},
        {"delays longer than 16 bits hold are clamped",
         TextureInfo::AnimLoop,
         {20000, 20000},
         {0, 1},
         {{19999, 0}, {25000, 1}, {32766, 1}, {40000, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CTexture texture(nullptr, MakeInfo(c.type, c.delays, c.map));
        for (const auto& [t, frame] : c.times)
            EXPECT_EQ(texture.GetFrameByTime(t), frame) << "t = " << t;
    }
}

TEST(Texture, TimeByFrameAndTotals)
{
    zqtest::LogCapture log;
    // The total is 100 + 250 + 30 + 250 for the repeated frame 1, which gives 630. The time of map
    // entry n is the sum of the entries before it.
    const CTexture texture(nullptr, MakeInfo(TextureInfo::AnimLoop, {100, 250, 30}, {0, 1, 2, 1}));
    EXPECT_EQ(texture.GetAnimTime(), 630);
    const int16_t expected[] = {0, 100, 350, 380};
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(texture.GetTimeByFrame(n), expected[n]) << n;
    EXPECT_EQ(texture.GetTimeByFrame(4), 0); // the map length
    EXPECT_EQ(texture.GetTimeByFrame(0xFFFFFFFFu), 0);
    // The short animation must not produce the overflow line, so the check below sees only the
    // long one's.
    EXPECT_FALSE(log.Contains("does not fit"));

    // Sums past 16 bits: kept at 32767 with a log line, never wrapped negative.
    const CTexture longOne(nullptr, MakeInfo(TextureInfo::AnimLoop, {30000, 30000, 30000}, {0, 1, 2, 0}));
    // The map 0,1,2,0 sums 4 × 30000 = 120000.
    EXPECT_EQ(longOne.GetAnimTime(), 32767);
    EXPECT_TRUE(log.Contains("[texman][2]: texture anim: animation time of 120000 ms does not fit, 32767 ms kept"));
    EXPECT_EQ(longOne.GetTimeByFrame(1), 30000);
    // Entry 3 starts at 90000, which is kept at 32767 the same way as the total.
    EXPECT_EQ(longOne.GetTimeByFrame(3), 32767);
}

TEST(Texture, CopiesShareImageBlocksAndDuplicateTheirOwn)
{
    CSurface surface(64, 32, 0);
    // A block of the textures image: shared by every copy.
    TextureInfo* image = MakeInfo(TextureInfo::AnimLoop, {100, 100}, {0, 1}, 2);
    image->flags |= TextureInfo::FlagShared;
    {
        CTexture declared(&surface, image);
        CTexture copy(declared);
        // This one is default-constructed and then assigned, so assignment takes a use of the
        // surface too.
        CTexture assigned;
        assigned = declared;
        EXPECT_EQ(copy.GetInfo(), image);
        EXPECT_EQ(assigned.GetInfo(), image);
        EXPECT_EQ(surface.GetUseCount(), 3u);
    }
    // Leaving the scope released all three uses without freeing the shared block.
    EXPECT_EQ(surface.GetUseCount(), 0u);
    EXPECT_EQ(image->Rects()[1].u1, 0.1f); // still there
    TextureInfo::Free(image);

    // A texture made from a surface owns its one-frame block; copies get their own.
    auto original = std::make_unique<CTexture>(&surface);
    EXPECT_EQ(original->GetWidth(), 64);
    EXPECT_EQ(original->GetHeight(), 32);
    EXPECT_EQ(original->EnumFrames(), 1u);
    EXPECT_FALSE(original->IsAnimated());
    EXPECT_EQ(original->GetSurfaceRect(), UVRect(0, 0, 1, 1));
    CTexture copy(*original);
    // A block that is not shared is duplicated, so the copy's frames survive the original's reset
    // below.
    EXPECT_NE(copy.GetInfo(), original->GetInfo());
    CTexture assigned;
    assigned = *original;
    assigned = assigned; // to itself: nothing freed under it
    EXPECT_EQ(surface.GetUseCount(), 3u);
    original.reset();
    EXPECT_EQ(copy.GetSurfaceRect(), UVRect(0, 0, 1, 1));
    EXPECT_EQ(assigned.GetWidth(), 64);
    EXPECT_EQ(surface.GetUseCount(), 2u);

    CSurface other(8, 8, 0);
    assigned.SetSurface(&other);
    EXPECT_EQ(surface.GetUseCount(), 1u);
    EXPECT_EQ(other.GetUseCount(), 1u);
    // The width comes from the info block, not from the new 8 x 8 surface.
    EXPECT_EQ(assigned.GetWidth(), 64); // the frames stay as they were
    assigned.SetSurface(nullptr);
    EXPECT_EQ(other.GetUseCount(), 0u);
}

TEST(Texture, FrameRectangles)
{
    const CTexture texture(nullptr, MakeInfo(TextureInfo::AnimLoop, {1, 1, 1}, {0, 1, 2}, 3));
    EXPECT_EQ(texture.GetFrameSurfaceRect(2), UVRect(0.2f, 0, 0.3f, 1));
    // Frame numbers past the last fall back to rectangle 0, and so does -1 cast to the largest
    // uint32_t.
    EXPECT_EQ(texture.GetFrameSurfaceRect(3), UVRect(0, 0, 0.1f, 1)); // past the last: the first
    EXPECT_EQ(texture.GetFrameSurfaceRect(static_cast<uint32_t>(-1)), UVRect(0, 0, 0.1f, 1));
    // A block with no rectangles gives an empty UVRect for every frame.
    const CTexture none(nullptr, MakeInfo(TextureInfo::AnimNone, {1}, {0}, 0));
    EXPECT_EQ(none.GetSurfaceRect(), UVRect());
    EXPECT_EQ(none.GetFrameSurfaceRect(5), UVRect());

    // A default texture has no surface and no info block, so each call below returns a neutral
    // value or does nothing. The buffer calls work on a const texture.
    const CTexture empty;
    EXPECT_EQ(empty.GetSurface(), nullptr);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.EnumFrames(), 0u);
    EXPECT_EQ(empty.GetFrameByTime(10), -1);
    EXPECT_EQ(empty.GetTimeByFrame(0), 0);
    EXPECT_EQ(empty.GetSurfaceRect(), UVRect());
    EXPECT_EQ(empty.Pixel(0, 0, -1), nullptr);
    EXPECT_FALSE(empty.SurfaceIsBuffer());
    EXPECT_FALSE(empty.LoadBuffer());
    EXPECT_FALSE(empty.CommitBits());
    empty.CreateBuffer();
    empty.DropBuffer();
}

TEST(Texture, PixelAddressesStayInsideTheFrameAndTheSurface)
{
    CSurface surface(4, 4, 0);
    // Two 2 x 2 frames: the bottom-right quarter and one reaching past the right edge.
    TextureInfo* info = TextureInfo::Allocate(2);
    info->frameWidth = 2;
    info->frameHeight = 2;
    info->frameCount = 2;
    info->Rects()[0] = UVRect(0.5f, 0.5f, 1, 1);
    // Frame 1 spans u 0.75 to 1.25, so its left column is x = 3 and its right column lies off the
    // surface.
    info->Rects()[1] = UVRect(0.75f, 0, 1.25f, 0.5f);
    CTexture texture(&surface, info);
    EXPECT_EQ(texture.Pixel(0, 0, -1), nullptr); // no buffer yet
    texture.CreateBuffer();
    ASSERT_TRUE(texture.SurfaceIsBuffer());
    uint32_t* buffer = surface.GetBuffer();
    // A second call keeps the buffer, so pointers taken before it stay valid.
    texture.CreateBuffer(); // keeps the buffer it has
    EXPECT_EQ(surface.GetBuffer(), buffer);

    struct Case {
        uint32_t x, y;
        int frame;
        int index; // into the buffer, -1 for none
    };
    // Frames -1 and 7 both resolve to frame 0, so (1, 0) in frame 7 is row 2, column 3, index 11.
    // In frame 1, (0, 0) maps to u 0.75 × 4 = 3 on row 0, index 3. (1, 0) in frame 1 maps to
    // column 4, outside the surface, so it gives null.
    const Case cases[] = {
        {0, 0, -1, 2 * 4 + 2}, {1, 1, -1, 3 * 4 + 3}, {1, 1, 0, 3 * 4 + 3}, {1, 0, 7, 2 * 4 + 3},
        {2, 0, -1, -1}, // x at the frame width
        {0, 2, 0, -1},  {0, 0, 1, 3},   {1, 0, 1, -1}, // the frame reaches past the surface
    };
    for (const Case& c : cases) {
        uint32_t* p = texture.Pixel(c.x, c.y, c.frame);
        if (c.index < 0)
            EXPECT_EQ(p, nullptr) << c.x << "," << c.y << " frame " << c.frame;
        else
            EXPECT_EQ(p, buffer + c.index) << c.x << "," << c.y << " frame " << c.frame;
    }
    texture.DropBuffer();
    EXPECT_EQ(texture.Pixel(0, 0, -1), nullptr);
}
