/*
 * Draws lines, rectangle outlines, filled and textured quadrilaterals, stretched texture boxes and
 * single textured triangles through the render device. Each public call first resolves the texture
 * handle to its surface and asks DrawColor for the packed vertex colour. It then writes vertices
 * from the start of the one working array m_Work, and Submit transforms and clips them with the
 * render state before Draw sets the shader, blend mode and texture and issues them. Because every
 * draw refills m_Work from index 0, each draw is submitted before the next one writes its
 * vertices.
 */
#include "engine/graphics/Renderer.h"

#include "engine/graphics/PixelShader.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBox.h"

#include <algorithm>
#include <cmath>

namespace zq::graphics {

using misc::Poly;
using misc::Rect;
using misc::Vector;
using platform::gfx::D3DPT_LINELIST;
using platform::gfx::D3DPT_TRIANGLELIST;

namespace {

// The surface a textured draw samples; null when the handle has none, which draws nothing.
CSurface* SurfaceOf(const CTexture* texture)
{
    // Handles are shared read-only, but drawing loads and touches the surface they name.
    return texture ? const_cast<CSurface*>(texture->GetSurface()) : nullptr;
}

// Texture coordinates of source pixels on the surface.
UVRect SourceUV(const CSurface& surface, const Rect<short>& src)
{
    // Pixel positions divided by the surface size; for src x 16, width 32 on a 64-wide surface, u1
    // is 0.25 and u2 is 0.75. Callers check HasSize first, since a zero size would divide by zero.
    const float w = static_cast<float>(surface.GetWidth());
    const float h = static_cast<float>(surface.GetHeight());
    return UVRect(static_cast<float>(src.x) / w, static_cast<float>(src.y) / h,
                  static_cast<float>(src.x + src.width) / w, static_cast<float>(src.y + src.height) / h);
}

// Guards SourceUV, which divides by both dimensions.
bool HasSize(const CSurface& surface)
{
    return surface.GetWidth() != 0 && surface.GetHeight() != 0;
}

// Only a fully opaque white tint counts; any channel below 255 makes DrawColor multiply instead.
bool IsOpaqueWhite(const Color& c)
{
    return c.r >= 255 && c.g >= 255 && c.b >= 255 && c.a >= 255;
}

// Opposite sides equal, to float rounding at the quadrilateral's size: its texture maps affinely.
bool IsParallelogram(const Poly<4>& q)
{
    const Vector<float>* p = q.points;
    // A parallelogram's diagonals bisect each other, so p0 + p2 equals p1 + p3. For the square
    // (0,0), (1,0), (1,1), (0,1), dx is 0 + 1 - 1 - 0 = 0.
    const float dx = p[0].x + p[2].x - p[1].x - p[3].x;
    const float dy = p[0].y + p[2].y - p[1].y - p[3].y;
    // The sum of the diagonals' extents scales the tolerance, so large and small quadrilaterals
    // are judged alike.
    const float size = std::fabs(p[2].x - p[0].x) + std::fabs(p[2].y - p[0].y) + std::fabs(p[3].x - p[1].x) +
                       std::fabs(p[3].y - p[1].y);
    return std::fabs(dx) + std::fabs(dy) <= 1e-5f * size;
}

// The quadrilateral as the triangles (0, 1, 2) and (0, 2, 3), corner i at texture coordinates uv[i].
void SetTwoTriangles(Vertex* v, const Poly<4>& q, const Vector<float>* uv, uint32_t color)
{
    // Both triangles share the 0 to 2 diagonal, so six vertices cover the four corners.
    static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const int k = kOrder[i];
        SetVertex(v[i], q.points[k].x, q.points[k].y, uv[k].x, uv[k].y, color);
    }
}

} // namespace

// Gives the packed ARGB colour the vertices carry, or false, so the caller draws nothing, when
// either the given colour or the state's current colour has no alpha.
bool CRenderer::DrawColor(const Color& color, bool textured, uint32_t& packed) const
{
    const Color& current = m_State->GetColor();
    if (color.a <= 0 || current.a <= 0)
        return false;
    Color c = current;
    // For a textured draw, an opaque white tint leaves the state's colour as it is, clamped, in
    // place of the product.
    if (textured && IsOpaqueWhite(color))
        c.Clamp();
    else
        c = color * current;
    packed = c.ToARGB();
    return true;
}

// Vertices must already be in m_Work. After transform and clipping, fewer than 2 vertices for a
// line list or 3 for a triangle list draw nothing.
void CRenderer::Submit(uint32_t type, uint32_t count, CSurface* surface) const
{
    m_State->TransformAndClip(m_Work.get(), count, kWorkVertices, m_NoClip);
    if (count < (type == D3DPT_LINELIST ? 2u : 3u))
        return;
    Draw(type, count, surface ? surface->GetDeviceTexture() : nullptr);
}

// Device state is set from the top of the render state on every draw, shader first, then blend
// mode, then texture stage 0, before the vertices in m_Work go out.
void CRenderer::Draw(uint32_t type, uint32_t count, CRenderDevice::DeviceTexture* texture) const
{
    // No shader on top of the stack: the fixed-function stages.
    const CPixelShader* shader = m_State->GetPixelShader();
    m_Device->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
    m_Device->SetBlendMode(m_State->GetBlendMode());
    m_Device->SetTexture(0, texture);
    m_Device->DrawVertices(type, m_Work.get(), count);
}

// Copies the caller's vertices into m_Work whole triangles at a time and draws each piece
// separately. With count 20, the pieces are 12 and 6 vertices, and the last 2, which make no
// triangle, are never drawn.
void CRenderer::RenderTriangleList(const Vertex* vertices, uint32_t count, CRenderDevice::DeviceTexture* texture) const
{
    // Four triangles at a time: what the working array holds once clipped by any clip region.
    constexpr uint32_t kPiece = 12;
    for (uint32_t done = 0; done + 3 <= count;) {
        uint32_t n = std::min(kPiece, (count - done) / 3 * 3);
        std::copy(vertices + done, vertices + done + n, m_Work.get());
        done += n;
        m_State->TransformAndClip(m_Work.get(), n, kWorkVertices, m_NoClip);
        if (n >= 3)
            Draw(D3DPT_TRIANGLELIST, n, texture);
    }
}

// An untextured line whose texture coordinates are zero; a colour with no alpha draws nothing.
void CRenderer::RenderLine(const Vector<float>& from, const Vector<float>& to, const Color& color) const
{
    uint32_t packed = 0;
    if (!DrawColor(color, false, packed))
        return;
    Vertex* v = m_Work.get();
    SetVertex(v[0], from.x, from.y, 0.0f, 0.0f, packed);
    SetVertex(v[1], to.x, to.y, 0.0f, 0.0f, packed);
    Submit(D3DPT_LINELIST, 2, nullptr);
}

void CRenderer::RenderRect(const Rect<float>& rect, const Color& color)
{
    // Corners in the order top-left, top-right, bottom-right, bottom-left, when width and height
    // are positive.
    const Vector<float> corners[4] = {
        {rect.x, rect.y},
        {rect.x + rect.width, rect.y},
        {rect.x + rect.width, rect.y + rect.height},
        {rect.x, rect.y + rect.height},
    };
    // Corner i joins corner i + 3 mod 4 (0 to 3, 1 to 0, 2 to 1, 3 to 2), so the four edges are
    // four separate line draws.
    for (int i = 0; i < 4; ++i)
        RenderLine(corners[i], corners[(i + 3) % 4], color);
}

void CRenderer::RenderFilledPoly4(const Poly<4>& poly, const Color& color) const
{
    uint32_t packed = 0;
    if (!DrawColor(color, false, packed))
        return;
    // Zeroed texture coordinates, because nothing is sampled without a surface.
    const Vector<float> noTexture[4] = {};
    SetTwoTriangles(m_Work.get(), poly, noTexture, packed);
    Submit(D3DPT_TRIANGLELIST, 6, nullptr);
}

void CRenderer::DrawRect(CSurface* surface, const Rect<float>& dest, const UVRect& uv, uint32_t color) const
{
    const float l = dest.x, t = dest.y, r = dest.x + dest.width, b = dest.y + dest.height;
    Vertex* v = m_Work.get();
    // Six triangle-list vertices spanning the left, top, right and bottom edges with the given
    // texture coordinates.
    SetQuadVertices(v, l, t, r, b, uv, color);
    Submit(D3DPT_TRIANGLELIST, 6, surface);
}

void CRenderer::DrawPoly(CSurface* surface, const Poly<4>& dest, const UVRect& uv, uint32_t color) const
{
    // Point 0 takes (u1, v1), point 1 (u2, v1), point 2 (u2, v2) and point 3 (u1, v2), so the
    // quadrilateral's points run in that order around the picture.
    const Vector<float> corners[4] = {{uv.u1, uv.v1}, {uv.u2, uv.v1}, {uv.u2, uv.v2}, {uv.u1, uv.v2}};
    Vertex* v = m_Work.get();
    // A turned or sheared rectangle, the usual sprite: four triangles round the centre draw the
    // picture two do, and the extra two cost a software rasteriser up to a tenth of a frame of
    // thousands of sprites. Other quadrilaterals need the centre for an even warp.
    if (IsParallelogram(dest)) {
        SetTwoTriangles(v, dest, corners, color);
        Submit(D3DPT_TRIANGLELIST, 6, surface);
        return;
    }
    // The point at relative position (0.5, 0.5) of the quadrilateral, given the middle of the
    // texture rectangle, so that all four triangles meet there.
    const Vector<float> centre = misc::Poly4ConvertToAbsPos(dest, Vector<float>(0.5f, 0.5f));
    const float cu = (uv.u1 + uv.u2) * 0.5f;
    const float cv = (uv.v1 + uv.v2) * 0.5f;
    // Triangle i is the centre, corner i and the corner before it, which makes 12 vertices in all.
    for (int i = 0; i < 4; ++i) {
        const int prev = (i + 3) % 4;
        SetVertex(v[3 * i], centre.x, centre.y, cu, cv, color);
        SetVertex(v[3 * i + 1], dest.points[i].x, dest.points[i].y, corners[i].x, corners[i].y, color);
        SetVertex(v[3 * i + 2], dest.points[prev].x, dest.points[prev].y, corners[prev].x, corners[prev].y, color);
    }
    Submit(D3DPT_TRIANGLELIST, 12, surface);
}

void CRenderer::RenderTexture(const CTexture* texture, float x, float y, uint32_t frame, const Color& color) const
{
    if (!texture)
        return;
    // Drawn at the texture's own width and height, with its top-left corner at (x, y).
    const Rect<float> dest(x, y, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    RenderTexture(texture, dest, texture->GetFrameSurfaceRect(frame), color);
}

void CRenderer::RenderTexture(const CTexture* texture, const Rect<float>& dest, uint32_t frame,
                              const Color& color) const
{
    if (texture)
        RenderTexture(texture, dest, texture->GetFrameSurfaceRect(frame), color);
}

void CRenderer::RenderTexture(const CTexture* texture, const Poly<4>& dest, uint32_t frame, const Color& color) const
{
    if (texture)
        RenderTexture(texture, dest, texture->GetFrameSurfaceRect(frame), color);
}

void CRenderer::RenderTexture(const CTexture* texture, float x, float y, const Rect<short>& src,
                              const Color& color) const
{
    // The destination takes the source rectangle's size in pixels, so the pixels are drawn
    // unscaled.
    RenderTexture(texture, Rect<float>(x, y, src.width, src.height), src, color);
}

void CRenderer::RenderTexture(const CTexture* texture, const Rect<float>& dest, const Rect<short>& src,
                              const Color& color) const
{
    CSurface* surface = SurfaceOf(texture);
    if (!surface)
        return;
    // An empty source rectangle means the texture's whole surface rectangle.
    if (src.width == 0 || src.height == 0)
        RenderTexture(texture, dest, texture->GetSurfaceRect(), color);
    else if (HasSize(*surface))
        RenderTexture(texture, dest, SourceUV(*surface, src), color);
}

void CRenderer::RenderTexture(const CTexture* texture, const Rect<float>& dest, const UVRect& uv,
                              const Color& color) const
{
    CSurface* surface = SurfaceOf(texture);
    uint32_t packed = 0;
    // The true flag lets an opaque white tint keep the state's colour unmultiplied.
    if (surface && DrawColor(color, true, packed))
        DrawRect(surface, dest, uv, packed);
}

void CRenderer::RenderTexture(const CTexture* texture, const Poly<4>& dest, const UVRect& uv,
                              const Color& color) const
{
    CSurface* surface = SurfaceOf(texture);
    uint32_t packed = 0;
    if (surface && DrawColor(color, true, packed))
        DrawPoly(surface, dest, uv, packed);
}

void CRenderer::RenderTexture(const CTexture* texture, const Poly<4>& dest, const Rect<short>& src,
                              const Color& color) const
{
    CSurface* surface = SurfaceOf(texture);
    if (!surface)
        return;
    if (src.width == 0 || src.height == 0)
        RenderTexture(texture, dest, texture->GetSurfaceRect(), color);
    else if (HasSize(*surface))
        RenderTexture(texture, dest, SourceUV(*surface, src), color);
}

void CRenderer::RenderTextureBox(const CTexture* texture, const Rect<float>& dest, uint32_t frame,
                                 const Color& color) const
{
    if (texture)
        RenderTextureBox(texture, dest, texture->GetFrameSurfaceRect(frame), color);
}

void CRenderer::RenderTextureBox(const CTexture* texture, const Rect<float>& dest, const Rect<short>& src,
                                 const Color& color) const
{
    CSurface* surface = SurfaceOf(texture);
    // Checks the surface size before SourceUV divides by it.
    if (surface && HasSize(*surface))
        RenderTextureBox(texture, dest, SourceUV(*surface, src), color);
}

void CRenderer::RenderTextureBox(const CTexture* texture, const Rect<float>& dest, const UVRect& uv,
                                 const Color& color) const
{
    CSurface* surface = SurfaceOf(texture);
    uint32_t packed = 0;
    if (!surface || !DrawColor(color, true, packed))
        return;
    // The source's size in pixels, from the first frame's share of the texture's size.
    const UVRect first = texture->GetSurfaceRect();
    // For example, a texture 64 wide whose first frame spans u 0 to 0.5, with uv spanning 0 to
    // 0.25, gives sw = 64 × 0.25 / 0.5 = 32 pixels.
    const float sw = static_cast<float>(texture->GetWidth()) * (uv.u2 - uv.u1) / (first.u2 - first.u1);
    const float sh = static_cast<float>(texture->GetHeight()) * (uv.v2 - uv.v1) / (first.v2 - first.v1);
    // The layout splits dest and uv into pieces, and each piece is its own DrawRect, so each one
    // is transformed, clipped and drawn separately with the same colour.
    CTextureBox::Layout(sw, sh, dest, uv,
                        [&](const Rect<float>& piece, const UVRect& cell) { DrawRect(surface, piece, cell, packed); });
}

void CRenderer::RenderTriangle(const CTexture* texture, const Vector<float>& p0, const Vector<float>& p1,
                               const Vector<float>& p2, const Vector<float>& uv0, const Vector<float>& uv1,
                               const Vector<float>& uv2, const Color& color) const
{
    CSurface* surface = SurfaceOf(texture);
    uint32_t packed = 0;
    if (!surface || !DrawColor(color, true, packed))
        return;
    Vertex* v = m_Work.get();
    SetVertex(v[0], p0.x, p0.y, uv0.x, uv0.y, packed);
    SetVertex(v[1], p1.x, p1.y, uv1.x, uv1.y, packed);
    SetVertex(v[2], p2.x, p2.y, uv2.x, uv2.y, packed);
    // A single textured triangle whose texture coordinates are given per corner, not taken from a
    // frame.
    Submit(D3DPT_TRIANGLELIST, 3, surface);
}

} // namespace zq::graphics
