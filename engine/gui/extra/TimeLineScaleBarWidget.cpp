/*
 * Runs the ruler: Load builds the drawer and thumb, SetOffset works out which frames the view
 * panel shows and hands that range to the drawer, and DoUpdate puts the thumb on the current
 * frame. A press the base handler does not take jumps the current frame to the pointer and starts
 * a drag; a press on the thumb starts one through its "selected" action. Broadcast moves keep the
 * frame under the pointer until a broadcast release ends the drag.
 */
#include "engine/gui/extra/TimeLineScaleBarWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/extra/TimeLineScaleDrawerWidget.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace zq::gui {

CTimeLineWidget::CScaleBarWidget::CScaleBarWidget(CTimeLineWidget* timeLine, const graphics::CImage& image)
    : CImageWidget(image, "scale_bar", 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_TimeLine(timeLine)
{
}

CTimeLineWidget::CScaleBarWidget::~CScaleBarWidget() = default;

void CTimeLineWidget::CScaleBarWidget::ResetTimeLine()
{
    m_TimeLine = nullptr;
    // The drawer reads the timeline too, so it lets go as well.
    if (m_Drawer)
        m_Drawer->ResetTimeLine();
}

void CTimeLineWidget::CScaleBarWidget::SetOffset(float x, float y)
{
    CImageWidget::SetOffset(x, y);
    UpdateVisibleRange();
}

void CTimeLineWidget::CScaleBarWidget::SetSize(float width, float height)
{
    CImageWidget::SetSize(width, height);
    // Found by its id "drawer".
    if (const WidgetPtr drawer = GetWidget("drawer"))
        drawer->SetSize(width, height);
}

void CTimeLineWidget::CScaleBarWidget::UpdateVisibleRange()
{
    if (!m_TimeLine || !m_Drawer)
        return;
    const CWidget::Ptr panel = m_TimeLine->GetViewPanel();
    const misc::Vector<float> panelPos = panel ? panel->GetOffset() : misc::Vector<float>();
    const float panelWidth = panel ? panel->GetSize().x : 0.0f;
    const float x = GetOffset().x;
    const float o = m_TimeLine->GetScaleOffset();
    const float k = m_TimeLine->GetPixelsPerFrame();
    // start is the part of the frame area, in pixels, left of the view panel, kept between 0 and
    // the bar's width less the panel and scale offsets.
    const float start = std::max(0.0f, std::min(-x - panelPos.x - o, GetSize().x - panelPos.x - o));
    const float lead = std::max(0.0f, std::min(-x, panelPos.x + o));
    float first = start / k;
    // Rounds up to the next whole frame unless within 0.001 of one: at 4 pixels a frame, start 10
    // gives 2.5 and frame 3, while start 8.002 gives 2.0005 and frame 2.
    if (std::fabs(first - std::round(first)) >= 0.001f)
        first = std::ceil(first);
    else
        first = std::round(first);
    // The range covers the panel width plus lead, in frames.
    m_Drawer->SetRange(static_cast<int>(first), static_cast<int>(first + (panelWidth + lead) / k));
}

void CTimeLineWidget::CScaleBarWidget::FollowPointer(float x)
{
    if (!m_TimeLine)
        return;
    int frame = m_TimeLine->GetFrameByPos(x);
    // Clamped to 0..total-1: with 100 frames a pointer past the end gives 99.
    frame = std::max(std::min(frame, m_TimeLine->GetTotalFrames() - 1), 0);
    m_TimeLine->SetCurrentFrame(frame, true);
}

void CTimeLineWidget::CScaleBarWidget::OnChildAction(const char* action, CWidget* sender)
{
    // Only a child with the id "thumb" starts a drag this way.
    if (sender && strcasecmp(action, "selected") == 0 && sender->GetId() == "thumb")
        m_Dragging = true;
}

bool CTimeLineWidget::CScaleBarWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers,
                                                   bool broadcast)
{
    // A press on the thumb starts its drag and leaves the frame where it is.
    if (CImageWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    // Elsewhere the frame jumps to the pointer first.
    FollowPointer(static_cast<float>(pos.x));
    m_Dragging = true;
    return true;
}

bool CTimeLineWidget::CScaleBarWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    if (!broadcast)
        return false;
    if (m_Dragging)
        FollowPointer(static_cast<float>(pos.x));
    return CImageWidget::OnMouseMove(pos, modifiers, broadcast);
}

bool CTimeLineWidget::CScaleBarWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers,
                                                 bool broadcast)
{
    if (!broadcast)
        return false;
    // Any broadcast release ends the drag.
    m_Dragging = false;
    return CImageWidget::OnMouseUp(pos, button, modifiers, broadcast);
}

void CTimeLineWidget::CScaleBarWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup&)
{
    const float o = m_TimeLine ? m_TimeLine->GetScaleOffset() : 0.0f;
    if (m_Drawer) {
        // A script may keep the old drawer, which outlives the timeline then.
        m_Drawer->ResetTimeLine();
        RemoveWidget(m_Drawer.get());
    }
    if (m_Thumb)
        RemoveWidget(m_Thumb.get());
    // Removed widgets are purged before the new ones are added.
    RemoveDeadWidgets();
    m_Drawer.reset(new CScaleDrawerWidget(m_TimeLine));
    // The drawer starts at the scale offset and is that much narrower than the bar.
    m_Drawer->SetSize(GetSize().x - o, GetSize().y);
    m_Drawer->SetOffset(o, 0);
    AddWidget(m_Drawer);

    String<char, 88> thumbImage;
    core::ReadSettingToFixedString(element, "thumb_image", thumbImage);
    m_Thumb.reset(new CThumbWidget(graphics::CImage(thumbImage)));
    m_Thumb->SetOffset(o, 0);
    // Clears the hidden and disabled flags on the thumb.
    m_Thumb->RemFlags(FlagHidden | FlagDisabled);
    AddWidget(m_Thumb);
}

void CTimeLineWidget::CScaleBarWidget::DoUpdate()
{
    CImageWidget::DoUpdate();
    // Runs after the base update, so the thumb follows the current frame on each update.
    if (m_TimeLine && m_Thumb)
        m_Thumb->SetOffset(m_TimeLine->GetPosByFrame(m_TimeLine->GetCurrentFrame()), 0);
}

} // namespace zq::gui
