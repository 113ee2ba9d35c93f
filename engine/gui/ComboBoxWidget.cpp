/*
 * Builds a drop-down selector from four child widgets and keeps them in step. The list exists from
 * construction, so line methods work at once. Load creates the label, button and background from
 * the template, sizes and anchors them, and adds all four. Presses arrive through OnMouseDown
 * (also by broadcast) and child reports through OnChildAction; both open or close the list with
 * ShowList. Opening raises the combo box and its containers and records their places in m_Raised,
 * and each close puts back what the last open recorded.
 */
#include "engine/gui/ComboBoxWidget.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetSound.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

namespace zq::gui {

namespace {

using misc::Vector;

constexpr unsigned kLeftRightTop = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop;
constexpr unsigned kRightTop = CWidget::AnchorRight | CWidget::AnchorTop;
constexpr unsigned kClosed = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

CListWidget::Ptr MakeList()
{
    return CListWidget::Ptr(new CListWidget(graphics::CImage(), CScrollWidget::Ptr(), nullptr, CBaseWidget::Id(), 0, 0));
}

} // namespace

// BroadcastOnMouseDown lets presses outside the box reach OnMouseDown, which closes an open list
// on them.
CComboBoxWidget::CComboBoxWidget(const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseDown), m_List(MakeList())
{
    m_List->AddFlags(kClosed);
}

CComboBoxWidget::~CComboBoxWidget() = default;

bool CComboBoxWidget::IsBuilt(const char* operation) const
{
    if (m_Label && m_Button && m_Back)
        return true;
    // m_ToldUnbuilt is mutable so this const check can limit the error to one log line per widget.
    if (!m_ToldUnbuilt) {
        diag::CLog::Instance().Print("gui", diag::LogError, "combo box '%s': %s before Load does nothing",
                                     GetId().c_str(), operation);
        m_ToldUnbuilt = true;
    }
    return false;
}

void CComboBoxWidget::ClearLines()
{
    m_List->ClearLines();
    SetShownText(std::wstring());
}

void CComboBoxWidget::SelectLine(int n, bool notify)
{
    m_List->SelectLine(n, notify);
    // With notify, the rest is left to the list's own report; unbuilt, it stops once the list
    // holds the selection.
    if (notify || !IsBuilt("SelectLine"))
        return;
    ShowList(false);
    const int selected = m_List->GetSelectedLine();
    // The label is set directly, not through SetShownText, so no line_selected goes out; a
    // negative selection shows empty text.
    m_Label->SetText(selected >= 0 ? m_List->GetLine(static_cast<unsigned>(selected)) : std::wstring());
}

void CComboBoxWidget::SetShownText(const std::wstring& text)
{
    if (!IsBuilt("SetShownText"))
        return;
    m_Label->SetText(text);
    OnLineSelected();
}

std::wstring CComboBoxWidget::GetShownText() const
{
    return m_Label ? m_Label->GetText() : std::wstring();
}

bool CComboBoxWidget::IsListShown() const
{
    return !(m_List->GetFlags() & kClosed);
}

void CComboBoxWidget::ShowList(bool show)
{
    if (!IsBuilt("ShowList"))
        return;
    if (show) {
        m_List->RemFlags(kClosed);
        m_List->SetOffset(0, m_Button->GetSize().y);
        // The height argument is ignored: SetSize recomputes it, now including the list.
        SetSize(GetSize().x, 0);
        RaiseToFront();
        CWidget::OnChildAction("list_showed", this);
    } else {
        m_List->AddFlags(kClosed);
        // Flags first, so this SetSize sees the list closed and shrinks the box back to the
        // button's height.
        SetSize(GetSize().x, 0);
        ReturnToPlace();
    }
}

// Does nothing while places are already recorded, so a second open keeps the places recorded by
// the first.
void CComboBoxWidget::RaiseToFront()
{
    // Widgets declared later lie in front; the open list hangs below the box over them. A window
    // ends the climb: its siblings are other windows.
    if (!m_Raised.empty())
        return;
    // Each widget on the way is moved within its parent; the climb ends at a widget with no
    // parent, or after the first parent that is not a CWidget.
    for (CWidget* widget = this; widget;) {
        CBaseWidget* parent = widget->GetParentWidget();
        if (!parent)
            break;
        const WidgetList& siblings = parent->GetWidgetList();
        const auto at = std::find(siblings.begin(), siblings.end(), widget);
        if (at != siblings.end() && at != siblings.begin()) {
            const auto next = std::next(at);
            // Records the layer and the next sibling, the one it stood in front of, before the
            // move; with no next sibling the entry holds null.
            m_Raised.push_back({widget, widget->GetLayer(), next != siblings.end() ? *next : WidgetPtr()});
            parent->LayChildWidgetInFront(widget, siblings.front().get());
        }
        widget = dynamic_cast<CWidget*>(parent);
    }
}

void CComboBoxWidget::ReturnToPlace()
{
    // Only the containers the combo box is still in are put back.
    for (CWidget* widget = this; widget;) {
        CBaseWidget* parent = widget->GetParentWidget();
        const auto place = std::find_if(m_Raised.begin(), m_Raised.end(),
                                        [widget](const RaisedPlace& p) { return p.widget == widget; });
        // A recorded widget that has left this chain or lost its parent is skipped; its entry is
        // still discarded below.
        if (parent && place != m_Raised.end()) {
            // Directly in front of the old neighbour again; a neighbour gone meanwhile leaves the
            // place to the layer order.
            const bool neighbour = place->behind && place->behind->GetParentWidget() == parent;
            parent->LayChildWidgetInFront(widget, neighbour ? place->behind.get() : nullptr);
            widget->SetLayer(place->layer);
        }
        widget = dynamic_cast<CWidget*>(parent);
    }
    m_Raised.clear();
}

void CComboBoxWidget::OnLineSelected()
{
    CWidget::OnChildAction("line_selected", this);
}

void CComboBoxWidget::SetSize(float width, float)
{
    if (!IsBuilt("SetSize"))
        return;
    float height = m_Button->GetSize().y;
    if (IsListShown())
        height += m_List->GetSize().y;
    CBaseWidget::SetSize(width, height);
}

misc::Vector<float> CComboBoxWidget::GetPreferredSize() const
{
    if (!IsBuilt("GetPreferredSize"))
        return Vector<float>();
    // Width is the widest of the list's content without its scroll bar, the background texture and
    // the label, with the button beside it: list 120 less scroll 16, texture 90 and label 100 give
    // 104, so a 24 by 20 button makes 128 by 20.
    const Vector<int> back = m_Back->GetImage().GetTextureSize();
    const float width = std::max({m_List->GetPreferredSize().x - m_List->GetScrollWidth(), static_cast<float>(back.x),
                                  m_Label->GetPreferredSize().x});
    const Vector<float> button = m_Button->GetPreferredSize();
    return Vector<float>(width + button.x, button.y);
}

void CComboBoxWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // A chosen line closes the list and goes through SetShownText, which reports line_selected.
    if (sender == m_List.get() && strcasecmp(action, "line_selected") == 0) {
        ShowList(false);
        const int selected = m_List->GetSelectedLine();
        SetShownText(selected >= 0 ? m_List->GetLine(static_cast<unsigned>(selected)) : std::wstring());
    } else if (m_Button && sender == m_Button.get() && strcasecmp(action, "pressed") == 0) {
        ShowList(!IsListShown());
    }
}

bool CComboBoxWidget::Contains(const CWidget::Ptr& child, const misc::Vector<int>& pos) const
{
    return child && child->GetPoly().IsContains(static_cast<float>(pos.x), static_cast<float>(pos.y));
}

bool CComboBoxWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Taken before the children see the press, so a list closed by choosing a line shows up as a
    // flag change below.
    const unsigned listFlags = m_List->GetFlags();
    // The children take the press as a normal pass, also when it comes by broadcast.
    bool result = CWidget::OnMouseDown(pos, button, modifiers, false);
    if (!m_Label || !m_Button)
        return result;
    const bool onLabel = Contains(m_Label, pos);
    const bool onButton = Contains(m_Button, pos);
    const bool onList = Contains(m_List, pos);
    // Only a direct press on the label toggles; the button toggles through its pressed report in
    // OnChildAction.
    if (!broadcast && onLabel) {
        if (!IsListShown()) {
            PlayWidgetSound(m_SoundOnOpen);
            ShowList(true);
        } else {
            ShowList(false);
        }
        result = true;
    }
    // The select sound plays only when the press, on the list alone, changed the list's flags, as
    // choosing a line does by closing it.
    if (!broadcast && m_List->GetFlags() != listFlags && onList && !onButton && !onLabel)
        PlayWidgetSound(m_SoundOnSelect);
    // Any press outside all three, broadcast ones included, closes an open list.
    if (!onLabel && !onList && !onButton && IsListShown())
        ShowList(false);
    return result;
}

void CComboBoxWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "combobox_template");
    core::ReadSettingToFixedString(tmpl, "sound_on_open", m_SoundOnOpen);
    core::ReadSettingToFixedString(tmpl, "sound_on_select", m_SoundOnSelect);

    // A second load replaces the children of the first.
    for (const CWidget::Ptr& child : {CWidget::Ptr(m_Back), CWidget::Ptr(m_Label), CWidget::Ptr(m_Button),
                                      CWidget::Ptr(m_List)})
        RemoveWidget(child.get());
    RemoveDeadWidgets();

    // The button is loaded first: its size sets the row height used by SetSize and the layout
    // below.
    m_Button.reset(new CButtonWidget(graphics::CImage(), CLabelWidget::Ptr(), Id(), 0, 0));
    const CWidgetLoad buttonLoad(*m_Button, tmpl, templates);
    m_Label.reset(new CLabelWidget());
    const CWidgetLoad labelLoad(*m_Label, tmpl, templates);
    m_Label->SetInsets(ReadInsets(tmpl.GetNamedChild("label_insets")));
    m_Back.reset(new CImageWidget(TemplateImage(tmpl, "back_image"), Id(), 0, 0));
    graphics::CImage& image = m_Back->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    // A fresh list replaces the constructor's, so the lines it holds afterward come only from the
    // element's strings.
    m_List = MakeList();
    const CWidgetLoad listLoad(*m_List, tmpl, templates);
    m_List->SetListHeight(element.GetValueAs<int>("list_height"));
    m_List->AddFlags(kClosed);
    m_Label->SetColor(m_List->GetListColor(CListWidget::ListColorTextNormal));
    const core::CSettingsGroup& strings = element.GetNamedChild("strings");
    for (const core::CSettingsGroup* s = strings.GetFirstChildRef(); s; s = s->GetNextSiblingRef()) {
        if (s->GetId() == "string")
            m_List->AddLine(s->GetValueAs<std::wstring>("text"));
    }

    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    const float width = GetSize().x;
    const float height = GetSize().y;
    const float buttonWidth = m_Button->GetSize().x;
    // The label and background fill the width left of the button; width 128 with a 24 wide button
    // leaves 104.
    m_Label->SetSize(width - buttonWidth, height);
    m_Label->SetAnchors(kLeftRightTop);
    m_Back->SetSize(m_Label->GetSize().x, height);
    m_Back->SetAnchors(kLeftRightTop);
    m_Button->SetAnchors(kRightTop);
    m_Button->SetOffset(m_Label->GetSize().x, 0);
    // The list is as wide as the label plus its own scroll width: 104 plus 16 gives 120.
    m_List->SetSize(width - buttonWidth + m_List->GetScrollWidth(), m_List->GetPreferredSize().y);
    m_List->SetAnchors(kLeftRightTop);
    AddWidget(m_Back);
    AddWidget(m_Label);
    AddWidget(m_Button);
    AddWidget(m_List);
    // The element's selected line is applied with notify, as a click would be.
    SelectLine(element.GetValueAs<int>("selected"), true);
    CWidget::Load(element, templates);
}

void CComboBoxWidget::DoDraw(graphics::CRenderer& renderer)
{
    CBaseWidget::DoDraw(renderer);
}

} // namespace zq::gui
