/*
 * Implements the check box as up to five child widgets: caption, box, mark and grey copies of box
 * and mark. ArrangeChildren lays them out on construction, on load and whenever the text, indent
 * or side changes. Check and SetUnspecifiedState swap which pictures are hidden and record the
 * state. With a nonzero check time they only set the timer, and DoUpdate turns the timer's time
 * into the mark's alpha every frame. Load rebuilds all children from the checkbox template and
 * sets the check time before calling Check, because Check chooses between a fade and an instant
 * change.
 */
#include "engine/gui/extra/CheckboxWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/graphics/FontManager.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetSound.h"

#include <algorithm>

namespace zq::gui {

CCheckboxWidget::CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check, graphics::CFont* font,
                                 const std::wstring& text, const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove),
      m_Box(new CImageWidget(box, Id(), 0, 0)),
      m_Check(new CImageWidget(check, Id(), 0, 0)),
      m_Caption(new CLabelWidget(font, text, Id(), 0, 0)),
      m_CheckTimer(core::CTimeManager::Instance().AttachTimer(nullptr))
{
    // The timer stays paused until SetCheckTime sets a nonzero fade; it starts with the -1 that
    // Check uses for unchecked.
    if (core::CTimer* timer = GetCheckTimer()) {
        timer->SetK(-1);
        timer->Pause(true);
    }
    // The layout is computed before the children are added; this constructor creates no grey
    // pictures.
    ArrangeChildren();
    AddWidget(m_Caption);
    AddWidget(m_Box);
    AddWidget(m_Check);
    // The mark starts transparent so that a fade begins from nothing; Check makes it opaque when
    // there is no fade.
    SetCheckAlpha(0);
    Check(false, true);
}

CCheckboxWidget::~CCheckboxWidget() = default;

core::CTimer* CCheckboxWidget::GetCheckTimer() const
{
    // Null once the timer is gone (its group removed, the time manager torn down with every timer).
    return const_cast<core::CTimer*>(m_CheckTimer.Get());
}

void CCheckboxWidget::SetCheckAlpha(int alpha)
{
    if (!m_Check)
        return;
    graphics::Color color = m_Check->GetColor();
    // Out-of-range values are clamped: 300 becomes 255 and -5 becomes 0.
    color.a = static_cast<int16_t>(std::clamp(alpha, 0, 255));
    m_Check->SetColor(color);
}

void CCheckboxWidget::ArrangeChildren()
{
    const misc::Vector<float> boxSize = m_Box ? m_Box->GetSize() : misc::Vector<float>();
    float captionWidth = 0;
    if (m_Caption) {
        // The caption takes its preferred width and the box's height.
        captionWidth = m_Caption->GetPreferredSize().x;
        m_Caption->SetSize(captionWidth, boxSize.y);
    }
    misc::Vector<float> boxPos = m_Box ? m_Box->GetOffset() : misc::Vector<float>();
    // Example: with loc 0, a caption 80 wide and indent 5, the box goes to x 85. With loc 1 and a
    // box 20 wide, the caption goes to x 25. A negative loc moves neither.
    if (m_TextLoc == 0) {
        if (m_Caption)
            m_Caption->SetOffset(0, 0);
        boxPos = misc::Vector<float>(captionWidth + m_Indent, 0);
    } else if (m_TextLoc == 1) {
        boxPos = misc::Vector<float>(0, 0);
        if (m_Caption)
            m_Caption->SetOffset(boxSize.x + m_Indent, 0);
    }
    if (m_Box && m_TextLoc >= 0)
        m_Box->SetOffset(boxPos.x, boxPos.y);
    if (m_Check && m_Box) {
        const misc::Vector<float> checkSize = m_Check->GetSize();
        // The mark is centred on the box: a 20x20 box with a 12x12 mark puts the mark 4,4 from the
        // box's corner.
        m_Check->SetOffset(m_Box->GetOffset().x + (boxSize.x - checkSize.x) / 2,
                           m_Box->GetOffset().y + (boxSize.y - checkSize.y) / 2);
    }
    // The grey pictures copy the offsets of the box and mark; they are not centred by their own
    // size.
    if (m_GrayBox && m_Box)
        m_GrayBox->SetOffset(m_Box->GetOffset().x, m_Box->GetOffset().y);
    if (m_GrayCheck && m_Check)
        m_GrayCheck->SetOffset(m_Check->GetOffset().x, m_Check->GetOffset().y);
    SetSize(captionWidth + boxSize.x + m_Indent, boxSize.y);
}

void CCheckboxWidget::Check(bool checked, bool notify)
{
    // Shows the normal pictures and hides the grey ones first, undoing SetUnspecifiedState.
    if (m_Check)
        m_Check->RemFlags(FlagHidden);
    if (m_Box)
        m_Box->RemFlags(FlagHidden);
    if (m_GrayCheck)
        m_GrayCheck->AddFlags(FlagHidden);
    if (m_GrayBox)
        m_GrayBox->AddFlags(FlagHidden);
    if (m_Check) {
        // With a fade, the mark stays shown and only the timer changes. Leaving the unspecified
        // state sets the time to the full length, so checking shows the mark whole at once, while
        // unchecking fades it out from whole.
        if (m_CheckTime != 0) {
            if (core::CTimer* timer = GetCheckTimer()) {
                timer->SetK(checked ? 1.0f : -1.0f);
                if (m_State == StateUnspecified)
                    timer->SetTime(m_CheckTime);
            }
        } else if (checked) {
            // Without a fade the mark is shown whole: the alpha left at 0 by the constructor (or by a
            // fade that was switched off) would keep it invisible.
            m_Check->RemFlags(FlagHidden);
            SetCheckAlpha(255);
        } else {
            m_Check->AddFlags(FlagHidden);
        }
    }
    // The state is set, and the parent is notified even when the state is unchanged.
    m_State = checked ? StateChecked : StateUnchecked;
    if (notify)
        OnCheckChanged();
}

void CCheckboxWidget::SetUnspecifiedState()
{
    m_State = StateUnspecified;
    if (m_CheckTime != 0) {
        if (core::CTimer* timer = GetCheckTimer()) {
            // The timer is set so the mark's alpha drops to 0 on the next DoUpdate. No
            // notification is sent.
            timer->SetK(-1);
            timer->SetTime(0);
        }
    }
    if (m_Check)
        m_Check->AddFlags(FlagHidden);
    if (m_Box)
        m_Box->AddFlags(FlagHidden);
    if (m_GrayCheck)
        m_GrayCheck->RemFlags(FlagHidden);
    if (m_GrayBox)
        m_GrayBox->RemFlags(FlagHidden);
}

void CCheckboxWidget::OnCheckChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("check_changed", this);
}

void CCheckboxWidget::SetTextLoc(int loc)
{
    // Negative values are accepted; ArrangeChildren then leaves both pieces where they are.
    if (loc >= 2)
        return;
    m_TextLoc = loc;
    ArrangeChildren();
}

void CCheckboxWidget::SetIndent(float indent)
{
    m_Indent = indent;
    ArrangeChildren();
}

void CCheckboxWidget::SetText(const std::wstring& text)
{
    if (m_Caption)
        m_Caption->SetText(text);
    ArrangeChildren();
}

void CCheckboxWidget::SetCheckTime(float ms)
{
    // The time is truncated: 250.7 becomes 250. Setting it back to 0 does not pause the timer
    // again.
    m_CheckTime = static_cast<int>(ms);
    // A fade needs a running clock, whoever sets it: a paused timer would keep the mark at its
    // current alpha for good.
    if (m_CheckTime != 0) {
        if (core::CTimer* timer = GetCheckTimer(); timer && timer->IsPaused())
            timer->Pause(false);
    }
}

misc::Vector<float> CCheckboxWidget::GetPreferredSize() const
{
    if (!m_Box)
        return misc::Vector<float>();
    const misc::Vector<int> texture = m_Box->GetImage().GetTextureSize();
    const float caption = m_Caption ? m_Caption->GetSize().x : 0.0f;
    return misc::Vector<float>(static_cast<float>(texture.x) + caption, static_cast<float>(texture.y));
}

bool CCheckboxWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    CBaseWidget::OnMouseMove(pos, modifiers, broadcast);
    // Sizes are truncated, and pos is in widget coordinates.
    const bool inside = pos.x >= 0 && pos.y >= 0 && pos.x < static_cast<int>(GetSize().x) &&
                        pos.y < static_cast<int>(GetSize().y);
    CBaseWidget* parent = GetParentWidget();
    // A broadcast move outside ends the hover and reports "lost_over" only if the box was hovered.
    // Any other move reports "overed" only on entry and returns true.
    if (broadcast && !inside) {
        if (m_Over == 1 && parent)
            parent->OnChildAction("lost_over", this);
        m_Over = 0;
        return false;
    }
    if (m_Over == 1)
        return true;
    m_Over = 1;
    if (parent)
        parent->OnChildAction("overed", this);
    return true;
}

bool CCheckboxWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    if (broadcast)
        return false;
    (void)pos;
    (void)button;
    (void)modifiers;
    // An unspecified box counts as unchecked, so a click checks it. The general sound plays, then
    // the sound for the new state.
    Check(!IsChecked(), true);
    PlayWidgetSound(m_SoundOnCheck);
    PlayWidgetSound(IsChecked() ? m_SoundOnCheckTrue : m_SoundOnCheckFalse);
    return true;
}

void CCheckboxWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // Every old child is removed before being replaced, so a repeated Load does not keep the
    // previous pictures as children.
    for (CWidget* child : {static_cast<CWidget*>(m_Caption.get()), static_cast<CWidget*>(m_Box.get()),
                           static_cast<CWidget*>(m_Check.get()), static_cast<CWidget*>(m_GrayCheck.get()),
                           static_cast<CWidget*>(m_GrayBox.get())}) {
        if (child)
            RemoveWidget(child);
    }
    RemoveDeadWidgets();

    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "checkbox_template");
    const graphics::CImage box = TemplateImage(tmpl, "box_image");
    const graphics::CImage check = TemplateImage(tmpl, "check_image");
    const graphics::CImage grayBox = TemplateImage(tmpl, "gray_box_image");
    const graphics::CImage grayCheck = TemplateImage(tmpl, "gray_check_image");
    tmpl.ReadValue("indent", m_Indent);
    core::ReadSettingToFixedString(tmpl, "sound_on_check", m_SoundOnCheck);
    core::ReadSettingToFixedString(tmpl, "sound_on_check_true", m_SoundOnCheckTrue);
    core::ReadSettingToFixedString(tmpl, "sound_on_check_false", m_SoundOnCheckFalse);
    graphics::CFont* font = core::CFontManager::Instance().GetItem(tmpl.GetValue("font").c_str());
    // The side changes only for "left" or "right"; the check time starts from its current value.
    int textLoc = m_TextLoc;
    const std::string loc = tmpl.GetValue("text_loc");
    if (loc == "left")
        textLoc = 0;
    else if (loc == "right")
        textLoc = 1;
    float checkTime = static_cast<float>(m_CheckTime);
    tmpl.ReadValue("check_time", checkTime);

    std::wstring text;
    element.ReadValue("text", text);
    // Only the exact text "true" checks the box.
    const bool checked = element.GetValue("checked") == "true";

    m_Box.reset(new CImageWidget(box, Id(), 0, 0));
    m_Check.reset(new CImageWidget(check, Id(), 0, 0));
    m_GrayBox.reset(new CImageWidget(grayBox, Id(), 0, 0));
    m_GrayCheck.reset(new CImageWidget(grayCheck, Id(), 0, 0));
    m_Caption.reset(new CLabelWidget(font, text, Id(), 0, 0));
    m_Caption->SetJustifications(JustifyLeft, JustifyCenterV);

    // ArrangeChildren runs before the children are added, and SetCheckTime before Check, so Check
    // sees the fade length; Check then notifies the parent.
    m_TextLoc = textLoc;
    ArrangeChildren();
    SetCheckTime(checkTime);
    AddWidget(m_Caption);
    AddWidget(m_Box);
    AddWidget(m_Check);
    AddWidget(m_GrayCheck);
    AddWidget(m_GrayBox);
    Check(checked, true);
    CWidget::Load(element, templates);
}

void CCheckboxWidget::DoUpdate()
{
    CWidget::DoUpdate();
    // Without a fade, the alpha is left to Check and SetCheckAlpha.
    if (m_CheckTime == 0)
        return;
    core::CTimer* timer = GetCheckTimer();
    if (!timer)
        return;
    // The time is clamped between 0 and m_CheckTime, and min/max keep the bounds ordered if
    // m_CheckTime is negative. The clamped time is written back, so the stored time stays at the
    // end of the fade.
    const int time = std::clamp(timer->GetTime(), std::min(0, m_CheckTime), std::max(0, m_CheckTime));
    if (time != timer->GetTime())
        timer->SetTime(time);
    graphics::Color color = m_Check ? m_Check->GetColor() : graphics::Color();
    // A check time of 200 and a time of 50 give 63.75, stored as 63. A negative check time with a
    // time of -50 gives the same ratio.
    color.a = static_cast<int16_t>(static_cast<float>(time) / static_cast<float>(m_CheckTime) * 255.0f);
    color.Clamp();
    if (m_Check)
        m_Check->SetColor(color);
}

} // namespace zq::gui
