/*
 * Builds a progress bar from two image children: a frame sized to the whole widget, and a fill
 * sized to the value's share of the width. New images, a new size and a new value all end in
 * UpdateProgress, which recomputes the fill's width.
 */
#include "engine/gui/extra/ProgressBarWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/WidgetValue.h"

#include <algorithm>
#include <cmath>

namespace zq::gui {

CProgressBarWidget::CProgressBarWidget(const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask),
      m_Frame(new CImageWidget(String<char, 88>(), Id(), 0, 0)),
      m_Progress(new CImageWidget(String<char, 88>(), Id(), 0, 0))
{
    AddWidget(m_Frame);
    AddWidget(m_Progress);
    // The fill is clipped to its own bounds. Narrowing it therefore hides the picture's right part
    // instead of squeezing the picture.
    m_Progress->AddFlags(FlagClipDraw);
}

CProgressBarWidget::~CProgressBarWidget() = default;

void CProgressBarWidget::SetImages(const graphics::CImage& frame, const graphics::CImage& progress)
{
    m_Frame->SetImage(frame);
    m_Progress->SetImage(progress);
    m_Frame->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_Progress->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_Frame->SetSize(GetSize().x, GetSize().y);
    // The frame is resized here but the fill is left to UpdateProgress, which sets it from the
    // value.
    UpdateProgress();
}

void CProgressBarWidget::SetValue(float value)
{
    if (!AcceptsValue(value, *this, "SetValue"))
        return;
    m_Value = std::clamp(value, 0.0f, 1.0f);
    UpdateProgress();
}

void CProgressBarWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    m_Frame->SetSize(width, height);
    UpdateProgress();
}

void CProgressBarWidget::UpdateProgress()
{
    const misc::Vector<float> size = GetSize();
    m_Progress->SetSize(size.x * m_Value, size.y);
    // The fill's picture keeps the full widget rectangle. With width 200 and value 0.25, the fill
    // is 50 wide and shows the left quarter of a 200-wide picture.
    m_Progress->GetImage().SetRect(misc::Rect<float>(0, 0, size.x, size.y));
}

void CProgressBarWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    String<char, 88> frame, progress;
    core::ReadSettingToFixedString(element, "frame", frame);
    core::ReadSettingToFixedString(element, "progress", progress);
    SetImages(graphics::CImage(frame), graphics::CImage(progress));
    CWidget::Load(element, templates);
    const misc::Vector<int> texture = m_Progress->GetImage().GetTextureSize();
    misc::Vector<float> size = GetSize();
    // A size within 0.001 of zero counts as unset and takes the fill texture's size in that
    // dimension. This check runs after the common settings are loaded.
    if (std::fabs(size.x) < 0.001f)
        size.x = static_cast<float>(texture.x);
    if (std::fabs(size.y) < 0.001f)
        size.y = static_cast<float>(texture.y);
    SetSize(size.x, size.y);
}

} // namespace zq::gui
