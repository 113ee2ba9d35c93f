/*
 * Lays out string-table-formatted text in a font inside a bounds box and stretches it, over an
 * optional background texture, onto the placement's contour. Setting the text runs UpdateBounds,
 * which measures it with one shared layout object and passes the grown size to SetBounds.
 * SetBounds turns the change of size into scale factors and hands them to ResizeLocation for the
 * placement and each key point, so the text, contour and key points grow together. Draw builds one
 * matrix from bounds to contour and renders background and text through it.
 */
#include "engine/anim/TextObject.h"

#include "engine/anim/ClipTypeData.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextRender.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/misc/StringTable.h"

#include <algorithm>
#include <cmath>

namespace zq::misc::anim {

namespace {

// One layout object, made on first use, measures the text for every text object.
graphics::CTextRender& Layout()
{
    static graphics::CTextRender layout;
    return layout;
}

} // namespace

uint32_t CTextObject::GetRenderFlags() const
{
    // Only alignment and wrap bits have an entry, so growth bits never reach the layout; TextLeft
    // | GrowDown, for instance, yields just the layout's TextLeft.
    static const std::pair<uint32_t, uint32_t> kMap[] = {
        {TextLeft, graphics::CTextRender::TextLeft},     {TextCenter, graphics::CTextRender::TextCenter},
        {TextRight, graphics::CTextRender::TextRight},   {TextTop, graphics::CTextRender::TextTop},
        {TextMiddle, graphics::CTextRender::TextMiddle}, {TextBottom, graphics::CTextRender::TextBottom},
        {WordWrap, graphics::CTextRender::TextWordWrap},
    };
    uint32_t flags = 0;
    for (const auto& [own, render] : kMap) {
        if (m_TextFlags & own)
            flags |= render;
    }
    return flags;
}

void CTextObject::ResizeLocation(Location& location, float sx, float sy, uint32_t flags)
{
    const Vector<float> c = location.GetPolyPos(location.position);
    Vector<float>* p = location.contour.points;
    // Corner 0 to corner 2 gives the contour's size; the branches below treat corners 1 and 2 as
    // the right side and corners 2 and 3 as the bottom.
    const Vector<float> d = p[2] - p[0];
    const Vector<float> n(d.x * sx, d.y * sy);
    const Vector<float> g = n - d;
    const Poly<4> old = location.contour;
    // One rule per axis: the first flag set wins, and with none set the axis is left alone. For
    // edges at 0 and 100 with sx = 1.5, n.x = 150 and g.x = 50, so GrowRight gives 0..150,
    // GrowHorizontally -25..125 and GrowLeft -50..100.
    if (flags & GrowRight) {
        p[1].x = p[2].x = old.points[0].x + n.x;
    } else if (flags & GrowHorizontally) {
        p[0].x = p[3].x = old.points[0].x - g.x / 2.0f;
        p[1].x = p[2].x = old.points[1].x + g.x / 2.0f;
    } else if (flags & GrowLeft) {
        p[0].x = p[3].x = old.points[1].x - n.x;
    }
    if (flags & GrowDown) {
        p[2].y = p[3].y = old.points[0].y + n.y;
    } else if (flags & GrowVertically) {
        p[0].y = p[1].y = old.points[0].y - g.y / 2.0f;
        p[2].y = p[3].y = old.points[2].y + g.y / 2.0f;
    } else if (flags & GrowUp) {
        p[0].y = p[1].y = old.points[2].y - n.y;
    }
    // The position keeps its place in the polygon; the contour stays relative to it.
    const Vector<float> a = location.GetAbsPos(c);
    // Moving the contour against the position's shift leaves the resized outline where the growth
    // rules put it.
    location.contour += location.position - a;
    location.position = a;
}

void CTextObject::SetBounds(const Rect<float>& bounds, bool rescale)
{
    // Old bounds without area give no factor, so the bounds are only stored. Otherwise the factors
    // are new over old: 100 by 40 to 150 by 40 gives sx = 1.5, sy = 1.
    if (rescale && std::fabs(m_Bounds.width) > 0.001f && std::fabs(m_Bounds.height) > 0.001f) {
        const float sx = bounds.width / m_Bounds.width;
        const float sy = bounds.height / m_Bounds.height;
        ResizeLocation(m_Placement, sx, sy, m_TextFlags);
        // Called before the key points are written; each is then resized exactly as the placement
        // was.
        MakeKeyPointsOwn();
        if (KeyPoint* keys = GetOwnKeyPoints()) {
            for (int i = 0; i < GetKeyPointCount(); ++i) {
                KeyPoint& k = keys[i];
                Location location(Vector<float>(k.x, k.y), ContourToPoly(k.contour), k.angle);
                ResizeLocation(location, sx, sy, m_TextFlags);
                k.x = location.position.x;
                k.y = location.position.y;
                PolyToContour(location.contour, k.contour);
                k.angle = location.angle;
            }
        }
    }
    m_Bounds = bounds;
}

void CTextObject::ResetPoly()
{
    // Factors of bounds over contour size bring the contour to the bounds' size: a contour 50 wide
    // with bounds 100 wide gives 2. A flat contour is left as it is.
    const Vector<float> size = m_Placement.contour.points[2] - m_Placement.contour.points[0];
    if (std::fabs(size.x) > 0.001f && std::fabs(size.y) > 0.001f)
        ResizeLocation(m_Placement, m_Bounds.width / size.x, m_Bounds.height / size.y, m_TextFlags);
}

void CTextObject::SetText(const std::string& text)
{
    m_TextSource = text;
    m_DisplayText = CStringTable::Instance().FormatByStringsID(text);
    UpdateBounds();
}

void CTextObject::SetText(const std::wstring& text)
{
    // A wide text has no narrow source, so the old source is cleared.
    m_TextSource.clear();
    m_DisplayText = CStringTable::Instance().FormatByStringsID(text);
    UpdateBounds();
}

void CTextObject::UpdateBounds()
{
    if (!m_Font)
        return;
    const Rect<int> r(static_cast<int>(std::round(m_Bounds.x)), static_cast<int>(std::round(m_Bounds.y)),
                      static_cast<int>(std::round(m_Bounds.width)), static_cast<int>(std::round(m_Bounds.height)));
    const uint32_t flags = GetRenderFlags();
    Vector<int> size;
    if (!(m_TextFlags & WordWrap)) {
        // Unwrapped text is measured whole; a failed measure counts as zero size, which leaves the
        // box as it is.
        if (!Layout().CalcTextSize(m_Font, m_DisplayText.c_str(), r, flags, 0, size))
            size = Vector<int>(0, 0);
    } else {
        // Wrapped text keeps the box width, and its height ends where the last character's
        // rectangle ends; an empty text measures no character.
        size.x = r.width;
        Rect<int> last;
        const int32_t index = static_cast<int32_t>(m_DisplayText.size()) - 1;
        if (index >= 0 && Layout().GetCharRect(m_Font, m_DisplayText.c_str(), r, flags, 0, index, last))
            size.y = last.y + last.height;
    }
    // Taking the larger value on each side means the box only grows: text of 140 by 18 in a 100 by
    // 20 box gives 140 by 20, so SetBounds rescales by 1.4 and 1.
    size.x = std::max(size.x, r.width);
    size.y = std::max(size.y, r.height);
    // The new bounds start at the origin whatever the old corner was.
    SetBounds(Rect<float>(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)), true);
}

void CTextObject::SetFont(const char* name)
{
    if (graphics::CFont* font = core::CFontManager::Instance().GetItem(name))
        m_Font = font;
}

String<char, 88> CTextObject::GetFontId() const
{
    return m_Font ? m_Font->GetName() : String<char, 88>();
}

void CTextObject::SetBackground(const char* name)
{
    m_Background = core::CTextureManager::Instance().GetItem(name);
}

String<char, 88> CTextObject::GetBackgroundId() const
{
    if (!m_Background)
        return String<char, 88>();
    return String<char, 88>(core::CTextureManager::Instance().GetItemId(*m_Background));
}

void CTextObject::Load(const ClipObjectBase* description, LoadPathHelper* paths)
{
    // Other kinds of description load only the base object.
    if (!description || description->kind != ClipObjectBase::KindText) {
        CClipObject::Load(description, paths);
        return;
    }
    const auto* data = static_cast<const TextTypeData*>(description->GetTypeData());
    SetFont(data->font.c_str());
    SetTextFlags(data->flags);
    SetBounds(Rect<float>(data->x, data->y, data->w, data->h), true);
    SetBackground(data->background.c_str());
    SetBackgroundColor(data->backgroundColor);
    SetInsets(Insets{data->margins[0], data->margins[1], data->margins[2], data->margins[3]});
    // The text is set last, so measuring uses the font, flags and bounds read above, and the
    // growth resizes the contour and key points present after the base Load.
    CClipObject::Load(description, paths);
    SetText(std::string(data->text.c_str()));
}

void CTextObject::Draw(graphics::CRenderer* renderer) const
{
    if (!renderer || !IsVisible())
        return;
    // Bounds without area cannot be stretched onto the contour.
    if (m_Bounds.width == 0.0f || m_Bounds.height == 0.0f)
        return;
    renderer->PushMatrix();
    const Vector<float> d = m_Placement.contour.points[2] - m_Placement.contour.points[0];
    if (m_AdditiveBlend) {
        renderer->PushBlendMode();
        renderer->SetBlendMode(graphics::BlendAdditive);
    }
    // Maps bounds onto the contour size: a contour 200 wide over bounds 100 wide scales x by 2.
    FloatMatrix m = MatrixScale(d.x / m_Bounds.width, d.y / m_Bounds.height);
    // A flip mirrors about the origin, then shifts by the contour size to stay within 0..d.
    if (m_FlipFlags & FlipHorizontal)
        m = m * MatrixScale(-1.0f, 1.0f) * MatrixTranslation(d.x, 0.0f);
    if (m_FlipFlags & FlipVertical)
        m = m * MatrixScale(1.0f, -1.0f) * MatrixTranslation(0.0f, d.y);
    const Vector<float>& corner = m_Placement.contour.points[0];
    // The result is then moved to corner 0, rotated by the angle and moved to the position.
    m = m * MatrixTranslation(corner.x, corner.y) * MatrixRotation(m_Placement.angle) *
        MatrixTranslation(m_Placement.position.x, m_Placement.position.y);
    renderer->ApplyMatrix(m);

    if (m_Background) {
        renderer->PushColor();
        renderer->SetColor(renderer->GetColor() * m_BackgroundColor);
        // The background box reaches past the bounds by the insets on each side.
        const Rect<float> box(m_Bounds.x - m_Insets.left, m_Bounds.y - m_Insets.top,
                              m_Bounds.width + m_Insets.left + m_Insets.right,
                              m_Bounds.height + m_Insets.top + m_Insets.bottom);
        renderer->RenderTextureBox(m_Background, box, m_Background->GetSurfaceRect(), graphics::Color());
        renderer->PopColor();
    }
    if (m_Font) {
        Rect<int> box(static_cast<int>(m_Bounds.x), static_cast<int>(m_Bounds.y), static_cast<int>(m_Bounds.width),
                      static_cast<int>(m_Bounds.height));
        const graphics::Color none(0u);
        renderer->RenderText(*m_Font, m_DisplayText, box, GetRenderFlags(), 0, m_Color, none, none, none, -1, -1);
    }
    // The pops mirror the pushes above: the blend mode first, then the matrix.
    if (m_AdditiveBlend)
        renderer->PopBlendMode();
    renderer->PopMatrix();
}

} // namespace zq::misc::anim
