#pragma once

#include "engine/gui/ImageWidget.h"
#include "engine/gui/extra/ThumbWidget.h"
#include "engine/gui/extra/TimeLineScaleDrawerWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"

namespace zq::gui {

// The timeline's ruler strip: its picture, the drawer of ticks and labels over the frames in view,
// and the thumb on the current frame. Pressing or dragging on it, or dragging the thumb, sets the
// current frame.
class CTimeLineWidget::CScaleBarWidget : public CImageWidget {
public:
    CScaleBarWidget(CTimeLineWidget* timeLine, const graphics::CImage& image);
    ~CScaleBarWidget() override;

    CThumbWidget::Ptr GetThumb() const { return m_Thumb; }
    boost::intrusive_ptr<CScaleDrawerWidget> GetDrawer() const { return m_Drawer; }
    bool IsDragging() const { return m_Dragging; }
    void ResetTimeLine();

    // Moves the bar, then works out which frames the view panel shows.
    void SetOffset(float x, float y) override;
    // The drawer takes the same size.
    void SetSize(float width, float height) override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    // Puts the thumb on the current frame.
    void DoUpdate() override;

    void UpdateVisibleRange();

protected:
    // The drawer and the thumb ("thumb_image" of the timeline's element).
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // The frame under x, inside the timeline.
    void FollowPointer(float x);

    CTimeLineWidget* m_TimeLine; // not owned: the timeline holds the ruler
    CThumbWidget::Ptr m_Thumb;
    boost::intrusive_ptr<CScaleDrawerWidget> m_Drawer;
    bool m_Dragging = false;
};

} // namespace zq::gui
