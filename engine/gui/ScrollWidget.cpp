/*
 * Builds a scroll bar from four children: a stretched track image, a thumb button and two arrow
 * buttons at either end. The value runs from 0 to max minus page size. The thumb's length follows
 * page/max and its position follows value/max, both measured along the track. Clicking the track
 * pages toward the click, dragging the thumb sets the value from its position, releasing an arrow
 * steps by the button value, and the wheel steps by delta times a factor. The constructor and Load
 * both go through MakeChildren, sizing, LayOut, AddChildren and UpdateThumbSize in that order.
 */
#include "engine/gui/ScrollWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetSound.h"
#include "engine/gui/WidgetValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zq::gui {

namespace {

using misc::Vector;

// A button with no label, a default id, layer 0 and no broadcast bits.
CButtonWidget::Ptr MakeButton(const graphics::CImage& image)
{
    return CButtonWidget::Ptr(new CButtonWidget(image, CLabelWidget::Ptr(), CBaseWidget::Id(), 0, 0));
}

} // namespace

CScrollWidget::CScrollWidget(const graphics::CImage& back, const graphics::CImage& thumb,
                             const graphics::CImage& topArrow, const graphics::CImage& bottomArrow, bool vertical,
                             const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Vertical(vertical)
{
    MakeChildren(back, thumb, topArrow, bottomArrow);
    const Vector<float> track = m_Track->GetSize();
    const Vector<float> knob = m_Thumb->GetSize();
    const Vector<float> top = m_TopArrow->GetSize();
    const Vector<float> bottom = m_BottomArrow->GetSize();
    Vector<float> size;
    // Across the bar it is as thick as its widest part; along it, the longer of track and thumb
    // plus both arrows. For example, a 16x100 track, a 16x20 thumb and 16x16 arrows give 16x132.
    if (m_Vertical) {
        size.x = std::max({track.x, bottom.x, top.x});
        size.y = std::max(track.y, knob.y) + top.y + bottom.y;
    } else {
        size.x = std::max(track.x, knob.x) + top.x + bottom.x;
        size.y = std::max({track.y, bottom.y, top.y});
    }
    LayOut(size.x, size.y);
    CBaseWidget::SetSize(size.x, size.y);
    AddChildren();
    // Thumb size, and with it thumb position, is set once the children are placed and added.
    UpdateThumbSize();
}

CScrollWidget::~CScrollWidget() = default;

void CScrollWidget::MakeChildren(const graphics::CImage& back, const graphics::CImage& thumb,
                                 const graphics::CImage& topArrow, const graphics::CImage& bottomArrow)
{
    m_Thumb = MakeButton(thumb);
    m_TopArrow = MakeButton(topArrow);
    m_BottomArrow = MakeButton(bottomArrow);
    m_Track.reset(new CImageWidget(back, Id(), 0, 0));
    graphics::CImage& image = m_Track->GetImage();
    // The flags are added to the image's own ones, because LayOut stretches the track image to the
    // length between the arrows.
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
}

void CScrollWidget::LayOut(float width, float height)
{
    const Vector<float> top = m_TopArrow->GetSize();
    const Vector<float> bottom = m_BottomArrow->GetSize();
    const Vector<float> knob = m_Thumb->GetSize();
    if (m_Vertical) {
        // The track fills the span between the arrows. The thumb starts at the track's leading
        // end, the bottom arrow sits right after the track, and everything is centred across the
        // bar.
        const float length = height - top.y - bottom.y;
        m_Track->SetAnchors(AnchorTop | AnchorBottom);
        m_Track->SetOffset(0, top.y);
        m_Track->SetSize(width, length);
        m_Thumb->SetAnchors(AnchorTop);
        m_Thumb->SetOffset((width - knob.x) / 2, top.y);
        m_TopArrow->SetAnchors(AnchorTop);
        m_TopArrow->SetOffset((width - top.x) / 2, 0);
        m_BottomArrow->SetAnchors(AnchorBottom);
        m_BottomArrow->SetOffset((width - bottom.x) / 2, top.y + length);
    } else {
        // Horizontal mirror: the "top" arrow sits at the left and the "bottom" arrow at the right.
        const float length = width - top.x - bottom.x;
        m_Track->SetAnchors(AnchorLeft | AnchorRight);
        m_Track->SetOffset(top.x, 0);
        m_Track->SetSize(length, height);
        m_Thumb->SetAnchors(AnchorLeft);
        m_Thumb->SetOffset(top.x, (height - knob.y) / 2);
        m_TopArrow->SetAnchors(AnchorLeft);
        m_TopArrow->SetOffset(0, (height - top.y) / 2);
        m_BottomArrow->SetAnchors(AnchorRight);
        m_BottomArrow->SetOffset(top.x + length, (height - bottom.y) / 2);
    }
}

void CScrollWidget::AddChildren()
{
    AddWidget(m_Track);
    AddWidget(m_Thumb);
    AddWidget(m_TopArrow);
    AddWidget(m_BottomArrow);
}

void CScrollWidget::SetValue(float value)
{
    if (!AcceptsValue(value, *this, "SetValue"))
        return;
    // Range 0 to max minus page, for example 0..90 for max 100 and page 10. The change is reported
    // even when clamping leaves the value as it was.
    m_Value = std::clamp(value, 0.0f, m_MaxValue - m_PageSize);
    UpdateThumbPos();
    OnValueChanged();
}

void CScrollWidget::SetMaxValue(float maxValue)
{
    if (!AcceptsValue(maxValue, *this, "SetMaxValue"))
        return;
    // Finite: an infinite range would make the scaled value NaN (0 times infinity).
    maxValue = std::clamp(maxValue, 1.0f, std::numeric_limits<float>::max());
    // In double, so the product cannot overflow; never past the new range's end.
    const double scaled = static_cast<double>(m_Value) * maxValue / m_MaxValue;
    // The value keeps its proportional place: 45 of 90 becomes 100 of 200.
    m_Value = static_cast<float>(std::min(scaled, static_cast<double>(maxValue)));
    m_MaxValue = maxValue;
    // Keeps the page no larger than the range.
    if (maxValue < m_PageSize)
        SetPageSize(maxValue);
    UpdateThumbSize();
}

void CScrollWidget::SetPageSize(float pageSize)
{
    if (!AcceptsValue(pageSize, *this, "SetPageSize"))
        return;
    // The negated test also turns NaN, which fails every comparison, into 1.
    if (!(pageSize >= 1))
        pageSize = 1;
    else if (pageSize > m_MaxValue)
        pageSize = m_MaxValue;
    m_PageSize = pageSize;
    UpdateThumbSize();
}

void CScrollWidget::OnValueChanged()
{
    // Every SetValue reports "value_changed" this way, with the bar itself as the sender.
    CWidget::OnChildAction("value_changed", this);
}

void CScrollWidget::SetSize(float width, float height)
{
    // Once the bar has a thickness it keeps it; only its length follows the caller.
    if (m_Vertical && GetSize().x != 0)
        width = GetSize().x;
    else if (!m_Vertical && GetSize().y != 0)
        height = GetSize().y;
    CBaseWidget::SetSize(width, height);
    // The track length may have changed, so the thumb is resized and moved again.
    UpdateThumbSize();
}

misc::Vector<float> CScrollWidget::GetPreferredSize() const
{
    const Vector<float> top = m_TopArrow->GetPreferredSize();
    const Vector<float> bottom = m_BottomArrow->GetPreferredSize();
    const Vector<float> knob = m_Thumb->GetPreferredSize();
    // The track is measured by its texture rather than its widget size, because the widget has
    // been stretched.
    const Vector<int> texture = m_Track->GetImage().GetTextureSize();
    const Vector<float> track(static_cast<float>(texture.x), static_cast<float>(texture.y));
    if (m_Vertical)
        return Vector<float>(std::max({top.x, bottom.x, track.x}), std::max(track.y, knob.y) + top.y + bottom.y);
    return Vector<float>(std::max(track.x, knob.x) + top.x + bottom.x, std::max({top.y, bottom.y, track.y}));
}

void CScrollWidget::UpdateThumbSize()
{
    if (!m_Thumb)
        return;
    // Track length times page over max, rounded up: track 100, page 10 and max 40 give a thumb of
    // 25.
    const float length = std::ceil(Along(m_Track->GetSize()) * m_PageSize / m_MaxValue);
    const Vector<float> size = m_Thumb->GetSize();
    if (m_Vertical)
        m_Thumb->SetSize(size.x, length);
    else
        m_Thumb->SetSize(length, size.y);
    UpdateThumbPos();
}

void CScrollWidget::UpdateThumbPos()
{
    if (!m_Thumb)
        return;
    // Track offset plus the track share of value/max: a track at 16 with length 100, value 30 and
    // max 40 give 91. The 25-long thumb then ends at 116, the track's end.
    const float lead = Along(m_Track->GetOffset()) + Along(m_Track->GetSize()) * m_Value / m_MaxValue;
    const Vector<float> offset = m_Thumb->GetOffset();
    if (m_Vertical)
        m_Thumb->SetOffset(offset.x, lead);
    else
        m_Thumb->SetOffset(lead, offset.y);
}

bool CScrollWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Read before dispatch, so a press that starts with this click can be told apart from one
    // already held.
    const bool thumbWasPressed = m_Thumb->GetButtonState() == CButtonWidget::StatePressed;
    const bool taken = CWidget::OnMouseDown(pos, button, modifiers, broadcast);
    const float point = AlongInt(pos);
    if (!taken) {
        // A click that no child took and that misses the track is left unhandled.
        if (!m_Track->GetPoly().IsContains(static_cast<float>(pos.x), static_cast<float>(pos.y)))
            return false;
        PlayWidgetSound(m_SoundOnSetValue);
        // Pages forward when the click is at or past the thumb's leading edge, backward otherwise.
        const float direction = Along(m_Thumb->GetOffset()) <= point ? 1.0f : -1.0f;
        SetValue(m_Value + direction * m_PageSize);
        return true;
    }
    if (!thumbWasPressed && m_Thumb->GetButtonState() == CButtonWidget::StatePressed) {
        PlayWidgetSound(m_SoundOnDragAndDrop);
        // Remembers where on the thumb it was grabbed, so dragging does not make it jump to the
        // pointer.
        m_DragOffset = point - Along(m_Thumb->GetOffset());
    }
    return true;
}

bool CScrollWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    CWidget::OnMouseMove(pos, modifiers, broadcast);
    if (m_Thumb->GetButtonState() != CButtonWidget::StatePressed)
        return false;
    const float track = Along(m_Track->GetSize());
    const float thumb = Along(m_Thumb->GetSize());
    // A thumb filling the track (page equal to max) has no room to travel, and the division below
    // would be by nearly zero.
    if (std::fabs(track - thumb) < 0.01f)
        return false;
    // Maps the thumb's lead within the track over its travel onto 0..max-page. With track 100,
    // thumb 25, max 40 and page 10, a lead of 75 gives 75*30/75 = 30.
    SetValue((AlongInt(pos) - m_DragOffset - Along(m_Track->GetOffset())) * (m_MaxValue - m_PageSize) /
             (track - thumb));
    return true;
}

bool CScrollWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    const auto pressed = [](const CButtonWidget::Ptr& b) { return b->GetButtonState() == CButtonWidget::StatePressed; };
    const bool top = pressed(m_TopArrow);
    const bool bottom = pressed(m_BottomArrow);
    // Button states are read before dispatch; an arrow acts when the release takes it out of the
    // pressed state.
    const bool thumb = pressed(m_Thumb);
    if (!CWidget::OnMouseUp(pos, button, modifiers, broadcast))
        return false;
    if (top && !pressed(m_TopArrow)) {
        PlayWidgetSound(m_SoundOnButtonPress);
        // The top or left arrow lowers the value and the other arrow raises it.
        SetValue(m_Value - m_ButtonValue);
    } else if (bottom && !pressed(m_BottomArrow)) {
        PlayWidgetSound(m_SoundOnButtonPress);
        SetValue(m_Value + m_ButtonValue);
    } else if (thumb && !pressed(m_Thumb)) {
        PlayWidgetSound(m_SoundOnDragAndDrop);
    }
    return true;
}

bool CScrollWidget::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    if (!CWidget::OnMouseWheel(pos, delta, modifiers, broadcast))
        SetValue(m_Value - static_cast<float>(delta) * m_MouseWheelK);
    return true;
}

void CScrollWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // Old parts are removed before MakeChildren replaces the pointers, then cleared out.
    for (const CWidget::Ptr& child : {CWidget::Ptr(m_Track), CWidget::Ptr(m_Thumb), CWidget::Ptr(m_TopArrow),
                                     CWidget::Ptr(m_BottomArrow)})
        RemoveWidget(child.get());
    RemoveDeadWidgets();

    // Sounds and orientation come from the template; values come from the element.
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "scroll_template");
    core::ReadSettingToFixedString(tmpl, "sound_on_drag_and_drop", m_SoundOnDragAndDrop);
    core::ReadSettingToFixedString(tmpl, "sound_on_button_press", m_SoundOnButtonPress);
    core::ReadSettingToFixedString(tmpl, "sound_on_set_value", m_SoundOnSetValue);
    m_Vertical = tmpl.GetValueAs<bool>("vertical");

    MakeChildren(TemplateImage(tmpl, "back_image"), TemplateImage(tmpl, "thumb_image"), TemplateImage(tmpl, "top_image"),
                 TemplateImage(tmpl, "bottom_image"));

    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    // The preferred size comes from texture sizes; LayOut then uses the actual size, which SetSize
    // may have held at the old thickness.
    LayOut(GetSize().x, GetSize().y);
    AddChildren();
    UpdateThumbSize();

    // Order matters: the max first, then the page (clamped to the max), then the value (clamped to
    // max minus page).
    SetMaxValue(element.GetValueAs<float>("max_value"));
    SetPageSize(element.GetValueAs<float>("page_size"));
    SetValue(element.GetValueAs<float>("value"));
    // Reset to 1 so that a missing key gives 1, not a previous value.
    m_MouseWheelK = 1;
    element.ReadValue("mouse_wheel_k", m_MouseWheelK);
    m_ButtonValue = 1;
    element.ReadValue("button_value", m_ButtonValue);
    CWidget::Load(element, templates);
}

void CScrollWidget::DoDraw(graphics::CRenderer& renderer)
{
    // Drawing goes straight to CBaseWidget::DoDraw, past CWidget's.
    CBaseWidget::DoDraw(renderer);
}

} // namespace zq::gui
