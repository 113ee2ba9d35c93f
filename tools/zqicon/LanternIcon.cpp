#include "tools/zqicon/LanternIcon.h"

#include "tools/common/FileOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace zq::tools {

namespace {

struct Color {
    float r, g, b, a;
};

Color Mix(const Color& a, const Color& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Signed distance in pixels from a rounded rectangle (negative inside).
float RoundRect(float x, float y, float left, float top, float right, float bottom, float radius)
{
    const float cx = (left + right) * 0.5f;
    const float cy = (top + bottom) * 0.5f;
    const float qx = std::fabs(x - cx) - ((right - left) * 0.5f - radius);
    const float qy = std::fabs(y - cy) - ((bottom - top) * 0.5f - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The share of a pixel that a shape covers, from its distance: a one-pixel soft edge.
float Coverage(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Paints colour over the pixel with the given coverage (straight alpha kept in the pixel).
void Over(Color& dst, const Color& src, float coverage)
{
    const float a = src.a * coverage;
    const float out = a + dst.a * (1.0f - a);
    if (out <= 0.0f)
        return;
    dst.r = (src.r * a + dst.r * dst.a * (1.0f - a)) / out;
    dst.g = (src.g * a + dst.g * dst.a * (1.0f - a)) / out;
    dst.b = (src.b * a + dst.b * dst.a * (1.0f - a)) / out;
    dst.a = out;
}

uint32_t Pack(const Color& c)
{
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

Color Pixel(float x, float y)
{
    const Color night = {0.12f, 0.16f, 0.29f, 1.0f};
    const Color deep = {0.05f, 0.07f, 0.15f, 1.0f};
    const Color warm = {1.0f, 0.62f, 0.2f, 1.0f};
    const Color bronze = {0.54f, 0.37f, 0.16f, 1.0f};
    const Color dark = {0.36f, 0.24f, 0.1f, 1.0f};
    const Color glass = {1.0f, 0.85f, 0.42f, 1.0f};
    const Color flame = {1.0f, 0.97f, 0.8f, 1.0f};

    Color c = {0, 0, 0, 0};
    // The tile, darker downwards, warmed around the lantern.
    Color tile = Mix(night, deep, y / 64.0f);
    const float glow = std::max(0.0f, 1.0f - std::hypot(x - 32.0f, y - 34.0f) / 30.0f);
    tile = Mix(tile, warm, glow * glow * 0.55f);
    Over(c, tile, Coverage(RoundRect(x, y, 2, 2, 62, 62, 12)));

    // The handle: the upper half of a ring.
    const float ring = std::fabs(std::hypot(x - 32.0f, y - 12.0f) - 5.0f) - 1.2f;
    if (y <= 13.0f)
        Over(c, dark, Coverage(ring));
    // Cap, body and base.
    Over(c, dark, Coverage(RoundRect(x, y, 21, 13, 43, 20, 2)));
    const float body = RoundRect(x, y, 22, 19, 42, 48, 3);
    Over(c, bronze, Coverage(body));
    // The glass inside the frame, brightest at the flame.
    const float light = std::max(0.0f, 1.0f - std::hypot(x - 32.0f, y - 35.0f) / 14.0f);
    Over(c, Mix(warm, glass, light), Coverage(body + 2.0f));
    // The flame: a drop, wider below.
    const float fy = (y - 36.0f) / (y < 36.0f ? 7.0f : 4.0f);
    const float fx = (x - 32.0f) / 3.5f;
    Over(c, flame, Coverage((std::hypot(fx, fy) - 1.0f) * 3.5f));
    Over(c, bronze, Coverage(RoundRect(x, y, 19, 47, 45, 54, 2)));
    return c;
}

} // namespace

std::vector<uint32_t> CLanternIcon::Draw()
{
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pixels[y * kSize + x] = Pack(Pixel(x + 0.5f, y + 0.5f));
    return pixels;
}

namespace {

// SDL's calls on a file in memory (its BMP writer seeks back to fill in the sizes).
CBytesFile& Of(SDL_RWops* rw)
{
    return *static_cast<CBytesFile*>(rw->hidden.unknown.data1);
}

SDL_RWops* OpenInMemory(CBytesFile& file)
{
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->hidden.unknown.data1 = &file;
    rw->size = [](SDL_RWops* self) -> Sint64 { return Of(self).Size(); };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const Sint64 at = Of(self).Seek(offset, whence);
        return at < 0 ? SDL_SetError("seek before the start") : at;
    };
    rw->read = [](SDL_RWops* self, void* data, size_t size, size_t count) -> size_t {
        return size == 0 ? 0 : Of(self).Read(data, size * count) / size;
    };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        return size == 0 ? 0 : Of(self).Write(data, size * count) / size;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

} // namespace

bool CLanternIcon::Encode(std::string& bmp, std::string& error)
{
    std::vector<uint32_t> pixels = Draw();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    CBytesFile file;
    SDL_RWops* rw = surface ? OpenInMemory(file) : nullptr;
    // A surface with alpha is written as a 32-bit BMP that keeps it.
    const bool encoded = rw && SDL_SaveBMP_RW(surface, rw, 1) == 0;
    if (!encoded)
        error = std::string("the icon cannot be encoded: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    bmp.swap(file.Bytes());
    return encoded;
}

bool CLanternIcon::Write(const std::string& path, std::string& error)
{
    std::string bmp;
    return Encode(bmp, error) && WriteWholeFile(path, bmp, error);
}

} // namespace zq::tools
