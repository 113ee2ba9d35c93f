#pragma once

#include "engine/gui/extra/TimeLineSelectable.h"

namespace zq::gui {

// The span between two neighbouring key points of a bar. Its picture shows whether the left key
// point interpolates towards the right one ("assigned").
class CTimeLineWidget::CAnimationWidget : public CTimeLineWidget::CSelectable {
public:
    CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right, const graphics::CImage& normal,
                     const graphics::CImage& assigned);
    ~CAnimationWidget() override;

    const CKeyPointWidget* GetLeft() const { return m_Left.get(); }
    const CKeyPointWidget* GetRight() const { return m_Right.get(); }
    void SetLeft(const KeyPointPtr& left) { m_Left = left; }
    void SetRight(const KeyPointPtr& right) { m_Right = right; }
    // Also sets the left key point's interpolation, and shows the matching picture.
    void SetAssigned(bool assigned);
    bool IsAssigned() const { return m_Assigned; }

    // From the left key point's centre to the right one's, at the picture's height.
    void UpdatePlacement();
    void UpdateImage();
    // The fade, the placement, and the picture following the left key point's interpolation.
    void DoUpdate() override;

private:
    bool HasEverything() const;
    const graphics::CImage& ImageInUse() const { return m_Assigned ? m_AssignedImage : m_NormalImage; }

    KeyPointPtr m_Left;
    KeyPointPtr m_Right;
    bool m_Assigned = false;
    graphics::CImage m_NormalImage;
    graphics::CImage m_AssignedImage;
};

} // namespace zq::gui
