/*
 * A span holds references to both end key points and places itself from their offsets; its picture
 * is the assigned or normal image, chosen by m_Assigned. DoUpdate keeps m_Assigned equal to the
 * left key point's interpolation and re-places the span on every update.
 */
#include "engine/gui/extra/TimeLineAnimationWidget.h"

#include "engine/gui/extra/TimeLineKeyPointWidget.h"

namespace zq::gui {

CTimeLineWidget::CAnimationWidget::CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right,
                                                    const graphics::CImage& normal, const graphics::CImage& assigned)
    : CSelectable(graphics::CImage(), "animation"),
      m_Left(left),
      m_Right(right),
      m_NormalImage(normal),
      m_AssignedImage(assigned)
{
    UpdatePlacement();
    UpdateImage();
}

CTimeLineWidget::CAnimationWidget::~CAnimationWidget() = default;

bool CTimeLineWidget::CAnimationWidget::HasEverything() const
{
    // Without both ends and both textures, placement and picture updates do nothing.
    return m_Left && m_Right && m_NormalImage.GetTexture() && m_AssignedImage.GetTexture();
}

void CTimeLineWidget::CAnimationWidget::SetAssigned(bool assigned)
{
    m_Assigned = assigned;
    if (m_Left)
        m_Left->SetInterpolate(assigned);
    UpdateImage();
}

void CTimeLineWidget::CAnimationWidget::UpdatePlacement()
{
    if (!HasEverything())
        return;
    float width = m_Right->GetOffset().x - m_Left->GetOffset().x;
    // Two key points on one spot still leave a span to click.
    if (!(width > 0))
        width = 0.001f;
    // Starts at the left key point's centre: offset 45 plus half of a width of 10 gives 50.
    SetOffset(m_Left->GetOffset().x + m_Left->GetSize().x / 2, 0);
    SetSize(width, static_cast<float>(ImageInUse().GetTextureSize().y));
}

void CTimeLineWidget::CAnimationWidget::UpdateImage()
{
    if (!HasEverything())
        return;
    SetImageStrip(ImageInUse());
    SetSelected(IsSelected(), false);
}

void CTimeLineWidget::CAnimationWidget::DoUpdate()
{
    CSelectable::DoUpdate();
    UpdatePlacement();
    // Interpolation changed elsewhere swaps the picture here on the next update.
    if (m_Left && m_Left->IsInterpolate() != m_Assigned)
        SetAssigned(m_Left->IsInterpolate());
}

} // namespace zq::gui
