#pragma once

#include "engine/gui/ImageWidget.h"
#include "engine/gui/extra/TimeLineAnimationWidget.h"
#include "engine/gui/extra/TimeLineKeyPointWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"

#include <list>

namespace zq::gui {

// One row of the timeline: key points kept in frame order with a span between each two
// neighbours. A pressed key point is selected and can be dragged between its neighbours (with Ctrl
// up to the end of the timeline); the bar tells the timeline what happens on it.
class CTimeLineWidget::CAnimationBarWidget : public CImageWidget {
public:
    using KeyPointList = std::list<KeyPointPtr>;
    using AnimationList = std::list<AnimationPtr>;
    using KeyPointIterator = misc::CGenericIterator<KeyPointList>;
    using ConstKeyPointIterator = misc::CConstGenericIterator<KeyPointList>;
    using AnimationIterator = misc::CGenericIterator<AnimationList>;
    using ConstAnimationIterator = misc::CConstGenericIterator<AnimationList>;

    CAnimationBarWidget(CTimeLineWidget* timeLine, const graphics::CImage& image, int userData);
    ~CAnimationBarWidget() override;

    int GetUserData() const { return m_UserData; }
    void SetUserData(int userData) { m_UserData = userData; }
    CTimeLineWidget* GetTimeLine() const { return m_TimeLine; }
    // The timeline lets go of the bar; a bar without one keeps its key points but places nothing.
    void ResetTimeLine() { m_TimeLine = nullptr; }

    unsigned EnumKeyPoints() const { return static_cast<unsigned>(m_KeyPoints.size()); }
    // The key point already at that frame, or a new one (with the span it needs).
    CKeyPointWidget* InsertKeyPoint(int frame, bool interpolate, int tag);
    // False when the key point is not on this bar.
    bool RemoveKeyPoint(CKeyPointWidget* keyPoint);
    KeyPointIterator GetKeyPoints() { return KeyPointIterator(&m_KeyPoints); }
    ConstKeyPointIterator GetKeyPoints() const { return ConstKeyPointIterator(&m_KeyPoints); }
    AnimationIterator GetAnimations() { return AnimationIterator(&m_Animations); }
    ConstAnimationIterator GetAnimations() const { return ConstAnimationIterator(&m_Animations); }
    const KeyPointList& GetKeyPointList() const { return m_KeyPoints; }
    const AnimationList& GetAnimationList() const { return m_Animations; }
    CKeyPointWidget* GetKeyPointByFrame(int frame);
    const CKeyPointWidget* GetKeyPointByFrame(int frame) const;
    // The last key point whose frame is not above the argument.
    CKeyPointWidget* GetNearestKeyPointByFrame(int frame);
    const CKeyPointWidget* GetNearestKeyPointByFrame(int frame) const;
    bool IsKeyPointSelected() const { return m_SelectedKeyPoint != nullptr; }
    CKeyPointWidget* GetSelectedKeyPoint() const { return m_SelectedKeyPoint; }
    // The first selected span.
    CAnimationWidget* GetSelectedAnimation() const;
    void Clear();
    void ClearSelection();
    // Makes the key point the bar's selected one. For a drag, the key point may not go to lowLimit
    // or below nor to the next key point's frame or above; -1 and null take its neighbours.
    void SelectKeyPoint(CKeyPointWidget* keyPoint, bool drag, int lowLimit, CKeyPointWidget* next);
    int GetLowLimit() const { return m_LowLimit; }
    const CKeyPointWidget* GetNextKeyPoint() const { return m_NextKeyPoint; }
    bool IsDragging() const { return m_Dragging; }

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    // Puts every key point at its frame's place.
    void DoUpdate() override;

private:
    void UpdateLayers();
    void AddAnimation(AnimationList::iterator before, const KeyPointPtr& left, const KeyPointPtr& right);
    void DropAnimation(AnimationList::iterator animation);
    void ReportToTimeLine(const char* action, CWidget* sender);

    CTimeLineWidget* m_TimeLine; // not owned: the timeline holds the bar and resets this when it lets go
    KeyPointList m_KeyPoints;
    AnimationList m_Animations;
    CKeyPointWidget* m_SelectedKeyPoint = nullptr; // on m_KeyPoints; dropped with it
    int m_LowLimit = -1;
    CKeyPointWidget* m_NextKeyPoint = nullptr; // on m_KeyPoints; dropped with it
    bool m_Dragging = false;
    int m_UserData;
};

} // namespace zq::gui
