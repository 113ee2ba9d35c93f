#pragma once

#include "engine/gui/LabelWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/Widget.h"

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zq::graphics {
class CFont;
}

namespace zq::gui {

// The key-frame editor of the developer tools: a frame ruler on top, one row per animated object
// below it (an animation bar with its key points and spans, and a caption on the left), scroll bars,
// a close button and a current-frame marker. It keeps one selection over all bars, moves groups of
// key points together when a key point is dragged with Ctrl, converts between frames, pixels and
// milliseconds and reports every editing step to its parent, always as the sender.
//
// Its panels are declared by the element: "button_close", "panel_labels", "panel_main",
// "panel_scale", "panel_animations" and "panel_animation_bar". Without one of them the timeline
// stays empty and takes no bars.
class CTimeLineWidget : public CWidget {
public:
    class CSelectable;
    class CKeyPointWidget;
    class CAnimationWidget;
    class CAnimationBarWidget;
    class CScaleDrawerWidget;
    class CScaleBarWidget;

    using KeyPointPtr = boost::intrusive_ptr<CKeyPointWidget>;
    using AnimationPtr = boost::intrusive_ptr<CAnimationWidget>;
    using AnimationBarPtr = boost::intrusive_ptr<CAnimationBarWidget>;
    using Row = std::pair<AnimationBarPtr, CLabelWidget::Ptr>;
    using RowList = std::list<Row>;
    using AnimationBarIterator = misc::CGenericIterator<RowList>;
    using ConstAnimationBarIterator = misc::CConstGenericIterator<RowList>;

    CTimeLineWidget(const Id& id, int totalFrames, int framesPerSecond, float pixelsPerFrame);
    ~CTimeLineWidget() override;

    int GetCurrentFrame() const { return m_CurrentFrame; }
    // Not clamped; with notify the parent hears "value_changed".
    void SetCurrentFrame(int frame, bool notify);
    int GetFramesPerSecond() const { return m_FramesPerSecond; }
    int GetTotalFrames() const { return m_TotalFrames; }
    float GetPixelsPerFrame() const { return m_PixelsPerFrame; }
    float GetScaleOffset() const { return m_ScaleOffset; }
    bool IsDraggable() const { return m_Draggable; }
    void SetDraggable(bool draggable) { m_Draggable = draggable; }
    graphics::CFont* GetFont() const { return m_Font; }

    // Whole milliseconds per frame first (at 30 frames per second a frame is 33 ms).
    int FrameToTime(int frame) const;
    int TimeToFrame(int ms) const;
    // Truncated toward zero; a point left of frame 0 gives a negative frame.
    int GetFrameByPos(float x) const;
    float GetPosByFrame(int frame) const;

    // Null before the timeline is loaded with its panels.
    CAnimationBarWidget* AddAnimationBar(const std::wstring& caption, int userData);
    unsigned EnumAnimationBars() const { return static_cast<unsigned>(m_Rows.size()); }
    AnimationBarIterator GetAnimationBars() { return AnimationBarIterator(&m_Rows); }
    ConstAnimationBarIterator GetAnimationBars() const { return ConstAnimationBarIterator(&m_Rows); }
    CAnimationBarWidget* GetAnimationBarByUserData(int userData);
    const CAnimationBarWidget* GetAnimationBarByUserData(int userData) const;
    // From the first bar, top to bottom, that has one.
    CKeyPointWidget* GetSelectedKeyPoint();
    CAnimationWidget* GetSelectedAnimation();
    bool RemoveAnimationBar(CAnimationBarWidget& bar);
    void Clear();
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;

    // The texture name stored for "keypoint", "anim_normal", "anim_assigned" or "anim_bar".
    String<char, 88> GetImageName(const char* key) const;
    CWidget::Ptr GetViewPanel() const { return m_ViewPanel; }
    CScrollWidget::Ptr GetScroll(bool vertical) const { return vertical ? m_VerticalScroll : m_HorizontalScroll; }
    boost::intrusive_ptr<CScaleBarWidget> GetScaleBar() const;

    // A bar tells the timeline that a key point left it, so no group drag keeps it.
    void OnKeyPointRemoved(CAnimationBarWidget* bar, CKeyPointWidget* keyPoint);

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    struct GroupMember {
        KeyPointPtr keyPoint;
        int offset;
    };
    using Group = std::map<CAnimationBarWidget*, std::vector<GroupMember>>;

    // The row of that bar; the end for a widget that is none of this timeline's bars.
    RowList::iterator FindRow(const CWidget* bar);
    void ResetGroup();
    void PrepareGroupDrag(CAnimationBarWidget* sender, CKeyPointWidget* pressed, unsigned modifiers);
    void MoveGroup();
    float ContentWidth() const;
    float ContentHeight() const;
    void UpdateSizes();
    void UpdateVerticalScroll();
    void UpdateHorizontalScroll();
    void ScrollScale();
    void ScrollRows();
    void UpdateLayout();
    misc::Vector<float> ToParent(const misc::Vector<int>& pos) const;
    void DropWidgets();

    int m_TotalFrames;
    int m_FramesPerSecond;
    float m_PixelsPerFrame;
    int m_CurrentFrame = 0;
    bool m_Draggable = true;
    graphics::CFont* m_Font = nullptr; // not owned: fonts live in the font manager
    CWidget::Ptr m_ViewPanel;
    CWidget::Ptr m_BarsContainer;
    CWidget::Ptr m_LabelsContainer;
    boost::intrusive_ptr<CScaleBarWidget> m_ScaleBar;
    RowList m_Rows;
    CScrollWidget::Ptr m_HorizontalScroll;
    CScrollWidget::Ptr m_VerticalScroll;
    std::map<String<char, 88>, String<char, 88>> m_Images;
    bool m_Moving = false;
    misc::Vector<float> m_GrabPoint;
    misc::Vector<float> m_GrabOffset;
    Group m_Group;
    // Both are dropped when their key point or bar leaves the timeline.
    CAnimationBarWidget* m_GroupBar = nullptr;
    CKeyPointWidget* m_GroupKeyPoint = nullptr;
    float m_ScaleOffset = 20;
    // The panels that loading found; the row height comes from "panel_animation_bar".
    CWidget::Ptr m_PanelMain;
    CWidget::Ptr m_PanelAnimations;
    CWidget::Ptr m_PanelLabels;
    CWidget::Ptr m_PanelAnimationBar;
    CWidget::Ptr m_ButtonClose;
    CWidget::Ptr m_Background;
};

} // namespace zq::gui
