/*
 * A horizontal slider built from two image children: a track stretched across the widget, and a
 * thumb whose left offset encodes the value. Every value change goes through SetValue, which
 * clamps the value, moves the thumb and optionally reports. Pointer input turns an x position into
 * a value through SetValueByPos. A press sets the drag flag only on the thumb, and moves and
 * releases act only while that flag is set.
 */
#include "engine/gui/extra/SliderWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetSound.h"
#include "engine/gui/WidgetValue.h"

#include <algorithm>

namespace zq::gui {

CSliderWidget::CSliderWidget(const graphics::CImage& track, const graphics::CImage& thumb, const Id& id,
                             unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp)
{
    BuildParts(track, thumb);
}

CSliderWidget::~CSliderWidget() = default;

void CSliderWidget::BuildParts(const graphics::CImage& track, const graphics::CImage& thumb)
{
    // Earlier parts go, so a reloaded slider draws and hit-tests only its new track and thumb.
    bool removed = false;
    if (m_Slider)
        removed = RemoveWidget(m_Slider.get()) || removed;
    if (m_Thumb)
        removed = RemoveWidget(m_Thumb.get()) || removed;
    if (removed)
        RemoveDeadWidgets();

    m_Thumb.reset(new CImageWidget(thumb, Id(), 0, 0));
    // The thumb is created before the track but added after it, so it sits over the track.
    m_Slider.reset(new CImageWidget(track, Id(), 0, 0));
    m_Slider->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    const misc::Vector<int> texture = m_Slider->GetImage().GetTextureSize();
    // The widget takes the track texture's size. SetSize then replaces the height with the taller
    // of the track and thumb textures.
    SetSize(static_cast<float>(texture.x), static_cast<float>(texture.y));
    m_Thumb->SetOffset(0, (GetSize().y - m_Thumb->GetSize().y) / 2);
    m_Thumb->SetAnchors(AnchorLeft | AnchorTop);
    m_Thumb->GetImage().SetFlags(m_Thumb->GetImage().GetFlags() | graphics::CImage::FlagIntDest);
    m_Slider->GetImage().SetFlags(m_Slider->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                  graphics::CImage::FlagIntDest);
    m_Slider->SetOffset(0, (GetSize().y - m_Slider->GetSize().y) / 2);
    AddWidget(m_Slider);
    AddWidget(m_Thumb);
    UpdateThumb();
}

float CSliderWidget::Travel() const
{
    const float thumb = m_Thumb ? m_Thumb->GetSize().x : 0.0f;
    // For example, width 200, insets of 10 and 10 and a 20-wide thumb give a travel of 160, and
    // value 0.5 puts the thumb at 10 + 80 = 90.
    return GetSize().x - GetInsets().left - GetInsets().right - thumb;
}

void CSliderWidget::UpdateThumb()
{
    if (m_Thumb)
        m_Thumb->SetOffset(GetInsets().left + Travel() * m_Value, m_Thumb->GetOffset().y);
}

void CSliderWidget::SetValue(float value, bool notify)
{
    if (!AcceptsValue(value, *this, "SetValue"))
        return;
    m_Value = std::clamp(value, 0.0f, 1.0f);
    UpdateThumb();
    if (notify)
        OnValueChanged();
}

void CSliderWidget::OnValueChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("value_changed", this);
}

void CSliderWidget::SetValueByPos(int x)
{
    const float travel = Travel();
    const float thumb = m_Thumb ? m_Thumb->GetSize().x : 0.0f;
    // The pointer is taken as the thumb's centre; with the numbers above, x = 100 gives 80 and so
    // 0.5. Positions left of the travel clamp to 0 and positions right of it clamp to the travel.
    // A negative travel clamps every position to 0.
    const float pos = std::clamp(static_cast<float>(x) - GetInsets().left - thumb / 2, 0.0f, std::max(travel, 0.0f));
    // A zero travel gives value 0 instead of dividing by zero.
    SetValue(travel == 0 ? 0.0f : pos / travel, true);
}

void CSliderWidget::SetSize(float width, float height)
{
    (void)height;
    CBaseWidget::SetSize(width, GetPreferredSize().y);
    UpdateThumb();
}

misc::Vector<float> CSliderWidget::GetPreferredSize() const
{
    const misc::Vector<int> track = m_Slider ? m_Slider->GetImage().GetTextureSize() : misc::Vector<int>();
    const misc::Vector<int> thumb = m_Thumb ? m_Thumb->GetImage().GetTextureSize() : misc::Vector<int>();
    return misc::Vector<float>(static_cast<float>(track.x), static_cast<float>(std::max(track.y, thumb.y)));
}

bool CSliderWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    CBaseWidget::OnMouseDown(pos, button, modifiers, broadcast);
    const auto within = [&](float x, float y, float w, float h) {
        return pos.x >= x && pos.y >= y && pos.x < x + w && pos.y < y + h;
    };
    // Hitting the thumb only starts a drag; the value changes on the moves that follow.
    if (m_Thumb && within(m_Thumb->GetOffset().x, m_Thumb->GetOffset().y, m_Thumb->GetSize().x,
                          m_Thumb->GetSize().y)) {
        m_Dragging = 1;
    } else if (m_Slider && within(0, m_Slider->GetOffset().y, GetSize().x, m_Slider->GetSize().y)) {
        SetValueByPos(pos.x);
    } else {
        // A miss plays no sound.
        return false;
    }
    PlayWidgetSound(m_Sound);
    return true;
}

bool CSliderWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    CBaseWidget::OnMouseMove(pos, modifiers, broadcast);
    if (!m_Dragging)
        return false;
    SetValueByPos(pos.x);
    return true;
}

bool CSliderWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    CBaseWidget::OnMouseUp(pos, button, modifiers, broadcast);
    if (!m_Dragging)
        return false;
    // The release applies the final position and plays the sound before the drag flag clears.
    SetValueByPos(pos.x);
    PlayWidgetSound(m_Sound);
    m_Dragging = 0;
    return true;
}

void CSliderWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "slider_template");
    // Sound and insets are read before the parts are built, so the first thumb placement already
    // uses the new insets.
    core::ReadSettingToFixedString(tmpl, "sound", m_Sound);
    SetInsets(ReadInsets(tmpl.GetChild("insets")));
    BuildParts(TemplateImage(tmpl, "slider_image"), TemplateImage(tmpl, "thumb_image"));
    // Loading reports the read value to the parent as a change.
    SetValue(element.GetValueAs<float>("value"), true);
    CWidget::Load(element, templates);
}

} // namespace zq::gui
