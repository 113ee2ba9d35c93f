/*
 * Implements the walk modules that CTextRender drives. The base class answers every event with
 * true, so each module overrides only the events it needs. Drawing modules add the box's corner to
 * the box-relative pens and draw through the context's renderer. The glyph module queues its quads
 * and draws them in OnEnd, while backgrounds, selections and lines are drawn as their events
 * arrive. Measuring modules keep their result in members the owner reads after the walk, and their
 * Reset must run before each walk.
 */
#include "engine/graphics/TextRender.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/misc/Poly.h"
#include "engine/misc/TruncClamped.h"

#include <algorithm>
#include <cstdlib>

namespace zq::graphics {

using misc::ClampToInt;
using misc::Rect;
using misc::Vector;

namespace {

bool IsSelected(const CTextRender::WalkContext& c, int32_t index)
{
    // Both bounds are inclusive. With the -1 bounds set by Prepare, no index (0 or more) is
    // selected.
    return c.selectionStart <= index && index <= c.selectionEnd;
}

// A box corner plus pen offsets, as a drawing coordinate: summed in 64 bits, since a script may
// place the box anywhere and a font cache may push the pen to the end of the int range.
float Sum(int a, int b, int64_t c = 0)
{
    return static_cast<float>(int64_t(a) + b + c);
}

} // namespace

bool CTextRender::WalkModule::OnBegin(const WalkContext&)
{
    return true;
}

bool CTextRender::WalkModule::OnBeforeLine(const WalkContext&, int, int)
{
    return true;
}

bool CTextRender::WalkModule::OnLine(const WalkContext&, int, int, int, int)
{
    return true;
}

bool CTextRender::WalkModule::OnGlyph(const WalkContext&, const CharRecord&)
{
    return true;
}

bool CTextRender::WalkModule::OnEnd(const WalkContext&)
{
    return true;
}

// Glyphs.

bool CTextRender::WalkModuleNormalRender::OnBegin(const WalkContext& c)
{
    m_Vertices.clear();
    // Reserves six vertices (two triangles) per character up front; characters without a glyph
    // leave their share unused.
    m_Vertices.reserve(static_cast<size_t>(c.length) * 6);
    const Color& current = c.state->GetColor();
    const Color& fontColor = c.font->GetColor();
    // The call's text colour, the render state's colour and the font's colour are multiplied.
    // c.state is set only by RenderText, the one call that activates this module.
    m_NormalColor = (*c.textColor * current * fontColor).ToARGB();
    m_SelectedColor = (*c.selectedTextColor * current * fontColor).ToARGB();
    CTexture* texture = c.font->GetTexture();
    CSurface* surface = texture ? texture->GetSurface() : nullptr;
    // Any missing link from font to device texture leaves m_Texture null, and OnGlyph then queues
    // nothing.
    m_Texture = surface ? surface->GetDeviceTexture() : nullptr;
    return true;
}

bool CTextRender::WalkModuleNormalRender::OnLine(const WalkContext& c, int, int y, int x, int width)
{
    if (c.backgroundColor->ToARGB() != 0) {
        // The background starts at the line's aligned pen, spans its measured width and is
        // lineHeight tall.
        const Rect<float> fill(Sum(c.box->x, x), Sum(c.box->y, y), static_cast<float>(width), c.lineHeight);
        c.renderer->RenderFilledPoly4(misc::Poly4FromRect(fill), *c.backgroundColor);
    }
    return true;
}

bool CTextRender::WalkModuleNormalRender::OnGlyph(const WalkContext& c, const CharRecord& record)
{
    if (!m_Texture)
        return true;
    const uint32_t color = IsSelected(c, record.index) ? m_SelectedColor : m_NormalColor;
    const FontGlyph& g = *record.glyph;
    // The quad starts PaddingLeft left of the pen, spans the glyph's width rather than its
    // advance, and is the full padded lineHeight tall.
    const float l = Sum(c.box->x, record.x, -int64_t(c.font->GetPaddingLeft()));
    const float t = Sum(c.box->y, record.y);
    const float r = l + static_cast<float>(g.width);
    const float b = t + c.lineHeight;
    Vertex quad[6];
    SetQuadVertices(quad, l, t, r, b, UVRect(g.u1, g.v1, g.u2, g.v2), color);
    m_Vertices.insert(m_Vertices.end(), quad, quad + 6);
    return true;
}

bool CTextRender::WalkModuleNormalRender::OnEnd(const WalkContext& c)
{
    // Glyph by glyph, so that each is clipped on its own and none is lost to the clipper's limits.
    for (size_t i = 0; i + 6 <= m_Vertices.size(); i += 6)
        c.renderer->RenderTriangleList(&m_Vertices[i], 6, m_Texture);
    return true;
}

// Selection.

void CTextRender::WalkModuleSelectionRender::DrawPending(const WalkContext& c)
{
    if (!m_Pending)
        return;
    m_Pending = false;
    c.renderer->RenderFilledPoly4(misc::Poly4FromRect(m_Rect), *c.selectionColor);
}

bool CTextRender::WalkModuleSelectionRender::OnBegin(const WalkContext&)
{
    m_Pending = false;
    return true;
}

bool CTextRender::WalkModuleSelectionRender::OnLine(const WalkContext& c, int, int, int, int)
{
    // Flushing at each line keeps a run from spanning lines.
    DrawPending(c);
    return true;
}

bool CTextRender::WalkModuleSelectionRender::OnGlyph(const WalkContext& c, const CharRecord& record)
{
    if (!IsSelected(c, record.index)) {
        // An unselected glyph ends the run. Characters without a glyph send no event, so they do
        // not split it.
        DrawPending(c);
        return true;
    }
    const float left = Sum(c.box->x, record.x);
    const float right = left + static_cast<float>(record.glyph->advance);
    if (m_Pending) {
        // The run grows to this glyph's advance, taking in any kerning and gaps between its
        // glyphs.
        m_Rect.width = right - m_Rect.x;
    } else {
        m_Rect = Rect<float>(left, Sum(c.box->y, record.y), right - left, c.lineHeight);
        m_Pending = true;
    }
    return true;
}

bool CTextRender::WalkModuleSelectionRender::OnEnd(const WalkContext& c)
{
    DrawPending(c);
    return true;
}

// Measuring.

void CTextRender::WalkModuleCharPosCalculator::Reset(int32_t index)
{
    m_Index = index;
    m_Reached = false;
    m_Result = Rect<int>();
}

bool CTextRender::WalkModuleCharPosCalculator::OnGlyph(const WalkContext& c, const CharRecord& record)
{
    // Each glyph overwrites the result, so it holds the last cell met. The cell is PixHeight tall,
    // without the padding.
    m_Result = Rect<int>(ClampToInt(int64_t(c.box->x) + record.x), ClampToInt(int64_t(c.box->y) + record.y),
                         record.glyph->advance, c.font->GetPixHeight());
    m_Reached = record.index >= m_Index;
    // Returning false stops the walk at the first glyph at or past the target.
    return !m_Reached;
}

void CTextRender::WalkModuleHitTester::Reset(const Vector<int>& point, bool exact)
{
    m_Point = point;
    m_Exact = exact;
    m_Index = -1;
    m_LeftHalf = false;
    m_UpperHalf = false;
    // In non-exact mode, a glyph whose middle lies 1000000 or more pixels from the point is never
    // taken.
    m_BestDistance = 1000000;
}

bool CTextRender::WalkModuleHitTester::OnGlyph(const WalkContext& c, const CharRecord& record)
{
    const int advance = record.glyph->advance;
    // Example: pen 40, advance 10 gives middle 45, and a point at x 43 is in the left half.
    const int64_t middle = int64_t(record.x) + advance / 2;
    const float py = static_cast<float>(m_Point.y);
    const float top = static_cast<float>(record.y);
    // Band and cell bounds are inclusive, so a point on a shared edge belongs to the first cell
    // the walk meets.
    const bool inBand = top <= py && py <= top + c.lineHeight;
    const bool inCell = inBand && record.x <= m_Point.x && m_Point.x <= int64_t(record.x) + advance;
    if (inCell || (!m_Exact && inBand)) {
        const int distance = ClampToInt(std::abs(m_Point.x - middle));
        // A point inside a cell always wins. Otherwise only a strictly nearer middle replaces the
        // best, so on a tie the earlier glyph stays.
        if (inCell || distance < m_BestDistance) {
            m_Index = record.index;
            m_LeftHalf = m_Point.x < middle;
            m_UpperHalf = py < top + c.lineHeight / 2;
            m_BestDistance = distance;
        }
    }
    return !inCell;
}

bool CTextRender::WalkModuleTextSizeCalculator::OnLine(const WalkContext& c, int, int y, int, int width)
{
    m_Size.x = std::max(m_Size.x, width);
    // The height is the lowest line's bottom: lines at y 0, 20 and 40 with lineHeight 20 give 60.
    m_Size.y = std::max(m_Size.y, misc::TruncClamped<int>(static_cast<double>(y) + c.lineHeight));
    return true;
}

// Lines through the text.

bool CTextRender::WalkModuleUnderlineRender::OnLine(const WalkContext& c, int, int y, int x, int width)
{
    const float left = Sum(c.box->x, x);
    // Drawn 8 pixels below the baseline, which is measured from the line's top.
    const float at = Sum(c.box->y, y, int64_t(c.font->GetBaseline()) + 8);
    c.renderer->RenderLine(Vector<float>(left, at), Vector<float>(left + static_cast<float>(width), at),
                           *c.textColor);
    return true;
}

bool CTextRender::WalkModuleStrikethroughRender::OnLine(const WalkContext& c, int, int y, int x, int width)
{
    const int baseline = c.font->GetBaseline();
    const float left = Sum(c.box->x, x);
    // Drawn a third of the baseline below it, so baseline 12 puts it at y + 16. It runs 30 pixels
    // past the line's width.
    const float at = Sum(c.box->y, y, int64_t(baseline) + baseline / 3);
    c.renderer->RenderLine(Vector<float>(left, at), Vector<float>(left + static_cast<float>(int64_t(width) + 30), at),
                           *c.textColor);
    return true;
}

} // namespace zq::graphics
