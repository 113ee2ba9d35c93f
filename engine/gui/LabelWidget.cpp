/*
 * Draws a label's text in its text box and measures that text for layout. Measuring uses one
 * shared text-render object and no renderer; drawing uses the renderer given to DoDraw. Load takes
 * the font and underline from the template and the text, wrapping and justification from the
 * element, runs the base load, then grows the label to its text. DoUpdate applies the font scale
 * as the widget transform, so DoDraw divides the box by it first. FitText replaces the text with
 * the part that fits a given size.
 */
#include "engine/gui/LabelWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextRender.h"
#include "engine/misc/FloatMatrix.h"

#include <algorithm>

namespace zq::gui {

namespace {

// Measuring needs no renderer; one layout engine serves every label (main thread only).
graphics::CTextRender& MeasureRender()
{
    static graphics::CTextRender render;
    return render;
}

// Sets at most one bit per axis by substring search: left before right before center, and top
// before bottom before center. A lone "center" therefore centres both axes. Example: "top center"
// gives FlagCenterH | FlagTop; an empty string gives 0.
uint32_t JustificationFromWords(const std::string& text)
{
    const auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    uint32_t flags = 0;
    if (has("left"))
        flags |= CLabelWidget::FlagLeft;
    else if (has("right"))
        flags |= CLabelWidget::FlagRight;
    else if (has("center"))
        flags |= CLabelWidget::FlagCenterH;
    if (has("top"))
        flags |= CLabelWidget::FlagTop;
    else if (has("bottom"))
        flags |= CLabelWidget::FlagBottom;
    else if (has("center"))
        flags |= CLabelWidget::FlagCenterV;
    return flags;
}

} // namespace

CLabelWidget::CLabelWidget() : CWidget(Id(), 0, 0) {}

CLabelWidget::CLabelWidget(graphics::CFont* font, const std::wstring& text, const Id& id, unsigned layer,
                           int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Text(text), m_Font(font)
{
}

CLabelWidget::~CLabelWidget() = default;

void CLabelWidget::SetJustifications(JustificationH h, JustificationV v)
{
    m_Justification = 0;
    switch (h) {
    case JustifyLeft: m_Justification |= FlagLeft; break;
    case JustifyCenterH: m_Justification |= FlagCenterH; break;
    case JustifyRight: m_Justification |= FlagRight; break;
    }
    switch (v) {
    case JustifyTop: m_Justification |= FlagTop; break;
    case JustifyCenterV: m_Justification |= FlagCenterV; break;
    case JustifyBottom: m_Justification |= FlagBottom; break;
    }
}

void CLabelWidget::SetFontScale(float scale)
{
    // Written so that NaN ends at the lower bound instead of passing through.
    m_FontScale = scale > 0.1f ? std::min(scale, 100.0f) : 0.1f;
}

void CLabelWidget::ResizeToFitText(bool exact)
{
    // Example for a non-exact call: a preferred size of 80 by 20 on a label of 100 by 10 gives 100
    // by 20.
    misc::Vector<float> size = GetPreferredSize();
    if (!exact) {
        size.x = std::max(size.x, GetSize().x);
        size.y = std::max(size.y, GetSize().y);
    }
    SetSize(size.x, size.y);
}

misc::Rect<int> CLabelWidget::GetTextBox() const
{
    const Insets<float>& in = GetInsets();
    // Each edge is truncated to int on its own before subtracting: size 100.7 with left 2.5 and
    // right 3.5 gives x 2 and width int(97.2) - 2 = 95.
    return misc::Rect<int>(static_cast<int>(in.left), static_cast<int>(in.top),
                           static_cast<int>(GetSize().x - in.right) - static_cast<int>(in.left),
                           static_cast<int>(GetSize().y - in.bottom) - static_cast<int>(in.top));
}

misc::Vector<float> CLabelWidget::GetPreferredSize() const
{
    if (!m_Font)
        return misc::Vector<float>(0, 0);
    const misc::Rect<int> box = GetTextBox();
    const std::wstring& text = m_Text.GetText();
    misc::Vector<float> size(0, 0);
    // With word break the width is the whole text box, so only the height comes from the text;
    // without it, both come from CalcTextSize.
    if (m_WordBreak) {
        // The last character's cell ends the text; an empty text has a cell of size 0 at the box
        // corner. Measured from the box top, so the top inset is counted once, below.
        // Trailing characters without a glyph have no cell: the last one that has one ends the text.
        misc::Rect<int> last(box.x, box.y, 0, 0);
        MeasureRender().GetLastCharRect(m_Font, text.c_str(), box, m_Justification | FlagWordBreak, 0, last);
        size = misc::Vector<float>(static_cast<float>(box.width), static_cast<float>(last.y + last.height - box.y));
    } else {
        misc::Vector<int> measured;
        // A failed measurement leaves the text size at 0 by 0, so only the insets are returned.
        if (MeasureRender().CalcTextSize(m_Font, text.c_str(), box, m_Justification, 0, measured))
            size = misc::Vector<float>(static_cast<float>(measured.x), static_cast<float>(measured.y));
    }
    const Insets<float>& in = GetInsets();
    size.x += in.left + in.right;
    size.y += in.top + in.bottom;
    return size;
}

// The full text is set first, so it stays when nothing is cut or when there is no font.
bool CLabelWidget::FitText(const std::wstring& text, float width, float height)
{
    SetText(text);
    if (!m_Font)
        return false;
    const Insets<float>& in = GetInsets();
    const misc::Rect<int> box(0, 0, static_cast<int>(width - in.right) - static_cast<int>(in.left),
                              static_cast<int>(height - in.bottom) - static_cast<int>(in.top));
    // What is shown is the text resolved through the string table; the part of it that fits is
    // shown as it is, its dollar signs kept.
    std::wstring shown;
    if (!MeasureRender().FitText(m_Font, m_Text.c_str(), box, m_Justification | (m_WordBreak ? FlagWordBreak : 0), 0,
                                 shown) ||
        shown == m_Text.GetText())
        return false;
    std::wstring source;
    source.reserve(shown.size());
    // Each '$' is doubled so that the cut text, set again below, keeps its dollar signs as they
    // were shown: L"a$b" becomes L"a$$b".
    for (const wchar_t ch : shown) {
        source += ch;
        if (ch == L'$')
            source += L'$';
    }
    SetText(source);
    return true;
}

void CLabelWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // The font and underline come from the template found for label_template; the text, wrapping
    // and justification come from the element itself.
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "label_template");
    m_Font = core::CFontManager::Instance().GetItem(tmpl.GetValue("font").c_str());
    // This flag and the word-break flag are reset before their reads, so each is false whenever
    // its read does not set it, also on a reload.
    m_Underline = false;
    tmpl.ReadValue("label_underline", m_Underline);

    std::wstring text;
    element.ReadValue("text", text);
    SetText(text);
    m_WordBreak = false;
    element.ReadValue("multi_string_flag", m_WordBreak);
    m_Justification = JustificationFromWords(element.GetValue("justification"));

    // The base load runs before the resize, so the measurement uses whatever size and insets it
    // loaded; the resize then only grows the label.
    CWidget::Load(element, templates);
    ResizeToFitText(false);

    float scale = 0;
    element.ReadValue("label_font_scale", scale);
    if (scale > 0.001f)
        SetFontScale(scale);
}

void CLabelWidget::DoDraw(graphics::CRenderer& renderer)
{
    CWidget::DoDraw(renderer);
    if (!m_Font)
        return;
    // Example: a text box 200 wide at scale 2 is laid out 100 wide, which the transform then draws
    // 200 wide.
    misc::Rect<int> box = GetTextBox();
    // The widget transform scales the box back up.
    box.width = static_cast<int>(box.width / m_FontScale);
    box.height = static_cast<int>(box.height / m_FontScale);
    const uint32_t flags = m_Justification | (m_WordBreak ? FlagWordBreak : 0) | (m_Underline ? FlagUnderline : 0);
    const graphics::Color none(0u);
    renderer.RenderText(*m_Font, m_Text.GetText(), box, flags, 0, graphics::Color(0xFFFFFFFFu), m_BackgroundColor,
                        none, none, -1, -1);
    // The frame traces the box after the scale division, in the widget colour; corner i is joined
    // to corner (i + 1) % 4, so the fourth line closes it.
    if (m_Frame) {
        const float l = static_cast<float>(box.x);
        const float t = static_cast<float>(box.y);
        const float r = static_cast<float>(box.x + box.width);
        const float b = static_cast<float>(box.y + box.height);
        const misc::Vector<float> corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
        for (int i = 0; i < 4; ++i)
            renderer.RenderLine(corners[i], corners[(i + 1) % 4], GetColor());
    }
}

void CLabelWidget::DoUpdate()
{
    SetRotation(misc::MatrixScale(m_FontScale, m_FontScale));
}

} // namespace zq::gui
