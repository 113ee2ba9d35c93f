/*
 * Shows a scrollable list of text lines over a background image, with an optional scroll bar on
 * the right. The lines are label widgets kept in m_Lines, not added as children. UpdateLinesPos
 * sizes and places them from the line height and the scroll offset, and DoDraw draws them, clipped
 * to the inner rectangle, after the children. UpdateLines shows the bar once the lines outgrow the
 * view and resizes the background beside it, and the bar's value_changed action sets the scroll
 * offset. Hover and selection only recolour lines; a selection is reported to the parent as
 * "line_selected".
 */
#include "engine/gui/ListWidget.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetSound.h"

#include <strings.h>

#include <algorithm>

namespace zq::gui {

namespace {

using misc::Vector;

constexpr uint32_t kBoxImageFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;
constexpr unsigned kAllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr unsigned kRightSide = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

// Uses the same word rules as the label's justification, but an axis with none of its words keeps
// its value: "bottom" alone changes only v.
void ReadJustification(const std::string& text, JustificationH& h, JustificationV& v)
{
    const auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    if (has("left"))
        h = JustifyLeft;
    else if (has("right"))
        h = JustifyRight;
    else if (has("center"))
        h = JustifyCenterH;
    if (has("top"))
        v = JustifyTop;
    else if (has("bottom"))
        v = JustifyBottom;
    else if (has("center"))
        v = JustifyCenterV;
}

} // namespace

// The mouse move and mouse up broadcasts are always added to the caller's mask. The list is as
// wide as the background and bar together and as tall as the taller of the two.
CListWidget::CListWidget(const graphics::CImage& background, const CScrollWidget::Ptr& scroll,
                         graphics::CFont* font, const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_Scroll(scroll),
      m_Background(new CImageWidget(background, Id(), 0, 0)),
      m_Font(font)
{
    const Vector<float> back = m_Background->GetSize();
    const Vector<float> bar = m_Scroll ? m_Scroll->GetSize() : Vector<float>();
    SetSize(back.x + bar.x, std::max(back.y, bar.y));
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | kBoxImageFlags);
    m_Background->SetAnchors(kAllAnchors);
    m_Background->SetSize(back.x, GetSize().y);
    AddWidget(m_Background);
    if (m_Scroll) {
        // The bar starts hidden and disabled; UpdateLines shows it once the lines need it.
        m_Scroll->AddFlags(FlagHidden | FlagDisabled);
        m_Scroll->SetValue(0);
        m_Scroll->SetAnchors(kRightSide);
        m_Scroll->SetOffset(back.x, 0);
        m_Scroll->SetSize(m_Scroll->GetSize().x, GetSize().y);
        AddWidget(m_Scroll);
    }
}

CListWidget::~CListWidget() = default;

// Example: a font 16 pixels high with label insets of 2 above and 3 below gives 21.
float CListWidget::GetLineHeight() const
{
    if (!m_Font)
        return 0;
    return static_cast<float>(m_Font->GetPixHeight()) + m_LabelInsets.top + m_LabelInsets.bottom;
}

float CListWidget::GetScrollWidth() const
{
    return m_Scroll ? m_Scroll->GetSize().x : 0.0f;
}

bool CListWidget::IsScrollShown() const
{
    return m_Scroll && !(m_Scroll->GetFlags() & FlagHidden);
}

void CListWidget::AddLine(const std::wstring& text)
{
    if (!m_Font)
        return;
    // Without a font no line is made. The new line takes the current line justification; its
    // colour is set by the next UpdateLineColors.
    CLabelWidget::Ptr line(new CLabelWidget(m_Font, text, Id(), 0, 0));
    line->SetJustifications(m_LineJustH, m_LineJustV);
    m_Lines.push_back(line);
    UpdateLines();
}

void CListWidget::RemoveLine(unsigned n)
{
    if (n >= m_Lines.size())
        return;
    if (static_cast<int>(n) == m_HoverLine) {
        m_Lines[n]->SetColor(m_Colors[ListColorTextNormal]);
        m_HoverLine = -1;
    }
    m_Lines.erase(m_Lines.begin() + n);
    int selected = m_SelectedLine;
    if (selected == static_cast<int>(n))
        selected = -1;
    else if (static_cast<int>(n) < selected)
        --selected;
    else if (selected >= static_cast<int>(m_Lines.size()))
        selected = static_cast<int>(m_Lines.size()) - 1;
    SelectLine(selected, true);
    UpdateLines();
    UpdateLinesPos();
}

void CListWidget::ClearLines()
{
    if (m_HoverLine >= 0 && m_HoverLine < static_cast<int>(m_Lines.size()))
        m_Lines[m_HoverLine]->SetColor(m_Colors[ListColorTextNormal]);
    m_HoverLine = -1;
    m_Lines.clear();
    UpdateLines();
}

std::wstring CListWidget::GetLine(unsigned n) const
{
    return n < m_Lines.size() ? m_Lines[n]->GetText() : std::wstring();
}

void CListWidget::SetLine(unsigned n, const std::wstring& text)
{
    if (n < m_Lines.size())
        m_Lines[n]->SetText(text);
}

int CListWidget::FindLine(const std::wstring& text) const
{
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        if (m_Lines[i]->GetText() == text)
            return static_cast<int>(i);
    }
    return -1;
}

void CListWidget::SelectLine(int n, bool notify)
{
    // An index past the lines is ignored without a report, and any negative index clears the
    // selection. The report goes out even when the selection did not change.
    if (n >= static_cast<int>(m_Lines.size()))
        return;
    m_SelectedLine = n < 0 ? -1 : n;
    UpdateLineColors();
    if (notify)
        OnLineSelected();
}

void CListWidget::SetListColors(ListColors slot, const graphics::Color& color)
{
    // The & 3 keeps the index within the four colours: slot 5 writes colour 1.
    m_Colors[slot & 3] = color;
}

void CListWidget::SetLineJustifications(JustificationH h, JustificationV v)
{
    m_LineJustH = h;
    m_LineJustV = v;
    for (const CLabelWidget::Ptr& line : m_Lines)
        line->SetJustifications(h, v);
}

float CListWidget::CalcHeightToFitLines(unsigned n) const
{
    if (!m_Font)
        return 0;
    return GetInsets().top + GetInsets().bottom + static_cast<float>(n) * GetLineHeight();
}

void CListWidget::OnLineSelected()
{
    // The call goes to the base class, so the list's own OnChildAction override does not see its
    // own report.
    CWidget::OnChildAction("line_selected", this);
}

void CListWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    UpdateLinesPos();
    UpdateLines();
}

misc::Vector<float> CListWidget::GetPreferredSize() const
{
    float lineWidth = 0;
    for (const CLabelWidget::Ptr& line : m_Lines)
        lineWidth = std::max(lineWidth, line->GetPreferredSize().x);
    const Vector<float> bar = m_Scroll ? m_Scroll->GetPreferredSize() : Vector<float>();
    const Vector<int> texture = m_Background->GetImage().GetTextureSize();
    Vector<float> size(lineWidth + bar.x + GetInsets().left + GetInsets().right, std::max(bar.y, float(texture.y)));
    size.x = std::max(size.x, static_cast<float>(texture.x));
    if (m_Font)
        size.y = std::max(size.y, m_ListHeight * GetLineHeight() + GetInsets().top + GetInsets().bottom);
    return size;
}

void CListWidget::UpdateLines()
{
    if (!m_Font)
        return;
    if (m_Scroll) {
        // The number of lines the inner height holds, as a fraction: an inner height of 110 with
        // lines of 20 gives 5.5.
        const float visible = (GetSize().y - GetInsets().top - GetInsets().bottom) / GetLineHeight();
        if (m_Lines.empty()) {
            m_ScrollOffset = 0;
            // The bar reports its value to the parent's handlers, which may let go of the list or load
            // it again: that load laid the list out with its own bar, if any.
            const CScrollWidget::Ptr scroll = m_Scroll;
            scroll->SetValue(0);
            if (m_Scroll != scroll)
                return;
            m_Scroll->SetMaxValue(0);
        }
        // The bar shows when the lines do not all fit. With 5.5 visible and 6 lines it shows, with
        // a maximum of 6 and a page of 5, and the background narrows by the bar's width.
        if (visible > static_cast<float>(m_Lines.size())) {
            m_Scroll->AddFlags(FlagHidden | FlagDisabled);
            m_Background->SetSize(GetSize().x, m_Background->GetSize().y);
        } else {
            m_Background->SetSize(GetSize().x - m_Scroll->GetSize().x, m_Background->GetSize().y);
            m_Scroll->RemFlags(FlagHidden | FlagDisabled);
            m_Scroll->SetMaxValue(static_cast<float>(m_Lines.size()));
            m_Scroll->SetPageSize(static_cast<float>(static_cast<int>(visible)));
        }
    }
    // Also without a scroll bar: a line added after the list was sized needs its place.
    UpdateLinesPos();
}

void CListWidget::UpdateLinesPos()
{
    if (!m_Font)
        return;
    const Insets<float>& in = GetInsets();
    const float height = GetLineHeight();
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        const CLabelWidget::Ptr& line = m_Lines[i];
        // Each line spans the background's width, and its own insets add the list's side insets to
        // the label insets.
        line->SetInsets(Insets<float>(m_LabelInsets.left + in.left, m_LabelInsets.right + in.right, m_LabelInsets.top,
                                      m_LabelInsets.bottom));
        line->SetSize(m_Background->GetSize().x, height);
        line->SetOffset(0, in.top + static_cast<float>(i) * height - m_ScrollOffset);
    }
}

void CListWidget::UpdateLineColors()
{
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        const int n = static_cast<int>(i);
        const ListColors slot = n == m_HoverLine      ? ListColorTextOver
                                : n == m_SelectedLine ? ListColorTextSelected
                                                      : ListColorTextNormal;
        m_Lines[i]->SetColor(m_Colors[slot]);
    }
}

void CListWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // Only the bar's value_changed, matched case-insensitively, scrolls: value 3 with lines of 20
    // gives an offset of 60, never below 0.
    if (m_Font && m_Scroll && sender == m_Scroll.get() && strcasecmp(action, "value_changed") == 0) {
        m_ScrollOffset = std::max(0.0f, m_Scroll->GetValue() * GetLineHeight());
        UpdateLinesPos();
    }
}

int CListWidget::LineAt(const misc::Vector<int>& pos) const
{
    // Lines lie in the list's own coordinates, already below the top inset; only the inner
    // rectangle shows them, so a line scrolled under an inset cannot be hit there. Across, the hit
    // area is the highlight's, which is drawn moved right by the left inset.
    const Insets<float>& in = GetInsets();
    const float y = static_cast<float>(pos.y);
    if (y < in.top || y >= GetSize().y - in.bottom)
        return -1;
    const float x = static_cast<float>(pos.x) - in.left;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        if (m_Lines[i]->GetPoly().IsContains(x, y))
            return static_cast<int>(i);
    }
    return -1;
}

bool CListWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    if (CWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    if (IsScrollShown() && static_cast<float>(pos.x) >= m_Background->GetSize().x)
        return false;
    const int line = LineAt(pos);
    // A press inside the list but between lines selects nothing, yet it is still taken.
    if (line >= 0) {
        PlayWidgetSound(m_SoundOnSelect);
        SelectLine(line, true);
    }
    UpdateLineColors();
    return true;
}

bool CListWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    const bool taken = CWidget::OnMouseMove(pos, modifiers, broadcast);
    // Hover is only computed inside the list's rectangle; outside it no line is hovered. A move is
    // always taken unless it came as a broadcast.
    const bool insideList = pos.x >= 0 && pos.y >= 0 && pos.x < GetSize().x && pos.y < GetSize().y;
    m_HoverLine = insideList ? LineAt(pos) : -1;
    UpdateLineColors();
    return broadcast ? taken : true;
}

bool CListWidget::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    if (CWidget::OnMouseWheel(pos, delta, modifiers, broadcast))
        return true;
    if (!m_Scroll)
        return false;
    // Wheel turns go to the bar and are taken even while the bar is hidden.
    m_Scroll->OnMouseWheel(pos, delta, modifiers, broadcast);
    return true;
}

void CListWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // The sound, insets, label insets, the four colours, the font and the scroll bar come from the
    // list template; the lines, list height and selection come from the element.
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "list_template");
    core::ReadSettingToFixedString(tmpl, "sound_on_select", m_SoundOnSelect);
    SetInsets(ReadInsets(tmpl.GetNamedChild("insets")));
    m_LabelInsets = ReadInsets(tmpl.GetNamedChild("label_insets"));
    static const char* const kColorKeys[4] = {"color_text_normal", "color_text_selected", "color_text_over",
                                              "color_selection"};
    for (int i = 0; i < 4; ++i)
        m_Colors[i] = tmpl.GetValueAs<graphics::Color>(kColorKeys[i]);
    m_Font = core::CFontManager::Instance().GetItem(tmpl.GetValue("font").c_str());
    // Only a named font that is missing is logged; an empty name leaves the list without lines and
    // without a log entry.
    if (!m_Font && !tmpl.GetValue("font").empty())
        diag::CLog::Instance().Print("gui", diag::LogError, "list: no font '%s'; the list shows no lines",
                                     tmpl.GetValue("font").c_str());
    SetListHeight(element.GetValueAs<int>("list_height"));

    // The children of the constructor (or of an earlier load) make way for the template's.
    RemoveWidget(m_Background.get());
    if (m_Scroll)
        RemoveWidget(m_Scroll.get());
    RemoveDeadWidgets();
    m_Scroll.reset();
    // Without a scroll template the list has no bar at all.
    if (!tmpl.GetValue("scroll_template").empty()) {
        const graphics::CImage none;
        m_Scroll.reset(new CScrollWidget(none, none, none, none, true, Id(), 0, 0));
        const CWidgetLoad load(*m_Scroll, tmpl, templates);
        m_Scroll->AddFlags(FlagHidden | FlagDisabled);
        m_Scroll->SetMouseWheelK(1);
        if (m_Font)
            m_Scroll->SetButtonValue(1);
    }
    const core::CSettingsGroup& strings = element.GetNamedChild("strings");
    for (const core::CSettingsGroup* s = strings.GetFirstChildRef(); s; s = s->GetNextSiblingRef()) {
        if (s->GetId() == "string")
            AddLine(s->GetValueAs<std::wstring>("text"));
    }
    m_Background.reset(new CImageWidget(TemplateImage(tmpl, "background"), Id(), 0, 0));

    // Sizing happens after the lines, bar and background are in place, so the preferred size
    // counts all of them.
    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | kBoxImageFlags);
    m_Background->SetAnchors(kAllAnchors);
    m_Background->SetSize(GetSize().x - GetScrollWidth(), GetSize().y);
    AddWidget(m_Background);
    if (m_Scroll) {
        m_Scroll->SetValue(0);
        m_Scroll->SetAnchors(kRightSide);
        m_Scroll->SetOffset(m_Background->GetSize().x, 0);
        m_Scroll->SetSize(m_Scroll->GetSize().x, GetSize().y);
        AddWidget(m_Scroll);
    }
    ReadJustification(tmpl.GetValue("justification"), m_LineJustH, m_LineJustV);
    // A missing selected key reads as 0, which selects the first line when there is one; it is
    // reported like any other selection.
    SelectLine(element.GetValueAs<int>("selected"), true);
    CWidget::Load(element, templates);
}

void CListWidget::DoDraw(graphics::CRenderer& renderer)
{
    CBaseWidget::DoDraw(renderer);
    const Insets<float>& in = GetInsets();
    // The clip is the inner rectangle, less the bar's width while the bar shows, so lines scrolled
    // past the insets are cut off.
    float right = GetSize().x - in.right;
    if (IsScrollShown())
        right -= m_Scroll->GetPreferredSize().x;
    renderer.SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(in.left, in.top, right - in.left,
                                                               GetSize().y - in.bottom - in.top)));
    // The selected index survives ClearLines and may point past the lines.
    if (m_SelectedLine >= 0 && m_SelectedLine < static_cast<int>(m_Lines.size())) {
        misc::Poly<4> poly = m_Lines[m_SelectedLine]->GetPoly();
        // The highlight is the selected line's polygon moved right by the left inset, drawn before
        // the lines so their text lies on top of it.
        poly += Vector<float>(in.left, 0);
        renderer.RenderFilledPoly4(poly, m_Colors[ListColorSelection]);
    }
    for (const CLabelWidget::Ptr& line : m_Lines)
        line->Draw(renderer);
}

} // namespace zq::gui
