#include "engine/graphics/Renderer.h"

// The renderer's text calls hand their text to its text layout, with the renderer to draw through
// and its render state; what the renderer itself decides for a string is where its box goes.

#include "engine/graphics/TextRender.h"
#include "engine/misc/TruncClamped.h"

namespace zq::graphics {

misc::Rect<int> CRenderer::GetStringBox(float x, float y, int32_t hAnchor, int32_t vAnchor, uint32_t& flags)
{
    // The text is laid out in a box of 1000 x 1000 design units placed by the anchor.
    constexpr float kBox = 1000.0f;
    flags = 0;
    if (hAnchor == 0) {
        x -= kBox / 2.0f;
        flags |= TextCenter;
    } else if (hAnchor == 1) {
        x -= kBox;
        flags |= TextRight;
    }
    if (vAnchor == 0) {
        y -= kBox / 2.0f;
        flags |= TextMiddle;
    } else if (vAnchor == 1) {
        y -= kBox;
        flags |= TextBottom;
    }
    // The corner is an integer: toward zero, saturating, 0 for a point that is not a number.
    return misc::Rect<int>(misc::TruncClamped<int>(x), misc::TruncClamped<int>(y), 1000, 1000);
}

bool CRenderer::RenderText(const CFont& font, const std::wstring& text, misc::Rect<int>& box, uint32_t flags,
                           uint32_t count, const Color& color, const Color& background, const Color& selectedColor,
                           const Color& selection, int32_t selectionStart, int32_t selectionEnd) const
{
    return RenderText(font, text.c_str(), box, flags, count, color, background, selectedColor, selection,
                      selectionStart, selectionEnd);
}

bool CRenderer::RenderText(const CFont& font, const wchar_t* text, misc::Rect<int>& box, uint32_t flags,
                           uint32_t count, const Color& color, const Color& background, const Color& selectedColor,
                           const Color& selection, int32_t selectionStart, int32_t selectionEnd) const
{
    return m_TextRender->RenderText(*this, *m_State, &font, text, box, flags, count, color, background,
                                    selectedColor, selection, selectionStart, selectionEnd);
}

void CRenderer::RenderString(const CFont* font, const std::wstring& text, float x, float y, int32_t hAnchor,
                             int32_t vAnchor, float unused, const Color& first, const Color& second) const
{
    RenderString(font, text.c_str(), x, y, hAnchor, vAnchor, unused, first, second);
}

void CRenderer::RenderString(const CFont* font, const wchar_t* text, float x, float y, int32_t hAnchor,
                             int32_t vAnchor, float, const Color& first, const Color& second) const
{
    if (!font || !text || text[0] == L'\0')
        return;
    uint32_t flags = 0;
    const misc::Rect<int> box = GetStringBox(x, y, hAnchor, vAnchor, flags);
    const Color none(0u);
    m_TextRender->RenderText(*this, *m_State, font, text, box, flags, 0, first, second, none, none, -1, -1);
}

} // namespace zq::graphics
