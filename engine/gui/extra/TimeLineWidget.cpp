/*
 * Implements the timeline: conversions between frames, milliseconds and pixels, rows made of a bar
 * and a caption kept in two containers, one selection across all bars, Ctrl-drag groups of key
 * points, scrolling, dragging the whole widget and building the layout from settings. Load must
 * run first: it finds the declared panels, builds the scroll bars, ruler and containers, and
 * UpdateLayout then sizes and places them. Every change to the rows is followed by UpdateSizes,
 * UpdateVerticalScroll and ScrollRows, so container sizes, scroll range and row offsets agree. Bar
 * actions go on to the parent with the timeline as sender.
 */
#include "engine/gui/extra/TimeLineWidget.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/FontManager.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/TimeLineAnimationBarWidget.h"
#include "engine/gui/extra/TimeLineAnimationWidget.h"
#include "engine/gui/extra/TimeLineKeyPointWidget.h"
#include "engine/gui/extra/TimeLineScaleBarWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <strings.h>

namespace zq::gui {

namespace {

// Used when the constructor gets an unusable frame width.
constexpr float kDefaultPixelsPerFrame = 5.0f;
// A frame lasts at least a millisecond, or FrameToTime would give every frame the time 0.
constexpr int kMaxFramesPerSecond = 1000;
// Seconds: any length times any rate is a frame count an int holds, and so is the length in
// milliseconds.
constexpr int kMaxLength = std::numeric_limits<int>::max() / kMaxFramesPerSecond;

// Every conversion divides by the width of a frame, so none may be zero, negative or not a number.
bool IsUsableStep(float pixelsPerFrame)
{
    // NaN fails the comparison, and isfinite rejects infinity.
    return pixelsPerFrame > 0.0f && std::isfinite(pixelsPerFrame);
}

// Only clears hidden and disabled; clipping is added on request and never removed here.
void ShowAndClip(CWidget& panel, bool clip)
{
    panel.RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    if (clip)
        panel.AddFlags(CBaseWidget::FlagClipDraw);
}

} // namespace

// Only the frame width is checked here; Load later checks the rate and the length. The broadcast
// mouse-move and mouse-up events asked for here are the only ones OnMouseMove and OnMouseUp act
// on.
CTimeLineWidget::CTimeLineWidget(const Id& id, int totalFrames, int framesPerSecond, float pixelsPerFrame)
    : CWidget(id, 0, BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_TotalFrames(totalFrames),
      m_FramesPerSecond(framesPerSecond),
      m_PixelsPerFrame(IsUsableStep(pixelsPerFrame) ? pixelsPerFrame : kDefaultPixelsPerFrame)
{
}

// The group holds raw pointers, so it is cleared first. Back-pointers of the bars and the ruler
// are cut, so that one still held through its intrusive pointer elsewhere no longer reaches this
// timeline.
CTimeLineWidget::~CTimeLineWidget()
{
    ResetGroup();
    m_Images.clear();
    for (const Row& row : m_Rows)
        row.first->ResetTimeLine();
    m_Rows.clear();
    if (m_ScaleBar)
        m_ScaleBar->ResetTimeLine();
}

void CTimeLineWidget::SetCurrentFrame(int frame, bool notify)
{
    m_CurrentFrame = frame;
    if (notify)
        CWidget::OnChildAction("value_changed", this);
}

int CTimeLineWidget::FrameToTime(int frame) const
{
    // The division happens first: at 30 fps a frame is 1000/30 = 33 ms, so frame 30 gives 990 ms,
    // not 1000. A rate of 0 gives 0 for every frame.
    return m_FramesPerSecond != 0 ? frame * (1000 / m_FramesPerSecond) : 0;
}

int CTimeLineWidget::TimeToFrame(int ms) const
{
    // Widened to long long so that ms * rate cannot overflow before the division. Truncation means
    // 990 ms at 30 fps gives 29700/1000 = 29, not frame 30.
    return static_cast<int>(static_cast<long long>(ms) * m_FramesPerSecond / 1000);
}

int CTimeLineWidget::GetFrameByPos(float x) const
{
    // With an offset of 20 and 5 px per frame, x = 47 gives 27/5 = 5.4, which becomes frame 5.
    // NaN, for example from an infinite x, fails both range tests and is caught by frame != frame,
    // which returns 0.
    const float frame = (x - m_ScaleOffset) / m_PixelsPerFrame;
    // A point far outside gives the farthest frame an int holds rather than an undefined conversion.
    if (!(frame > -2e9f))
        return frame != frame ? 0 : -2000000000;
    if (frame > 2e9f)
        return 2000000000;
    return static_cast<int>(frame);
}

float CTimeLineWidget::GetPosByFrame(int frame) const
{
    // The inverse without truncation: frame 5 at 5 px with offset 20 is x = 45.
    return static_cast<float>(frame) * m_PixelsPerFrame + m_ScaleOffset;
}

String<char, 88> CTimeLineWidget::GetImageName(const char* key) const
{
    const auto found = m_Images.find(key);
    // An unknown key gives an empty name.
    return found != m_Images.end() ? found->second : String<char, 88>();
}

boost::intrusive_ptr<CTimeLineWidget::CScaleBarWidget> CTimeLineWidget::GetScaleBar() const
{
    return m_ScaleBar;
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::AddAnimationBar(const std::wstring& caption, int userData)
{
    // Null until Load has built both containers, and also after a Load that lacked a panel.
    if (!m_BarsContainer || !m_LabelsContainer)
        return nullptr;
    // Every row gets the height of "panel_animation_bar"; its width starts at 0 until UpdateSizes
    // widens it to the content width.
    const float rowHeight = m_PanelAnimationBar ? m_PanelAnimationBar->GetSize().y : 0.0f;
    AnimationBarPtr bar(new CAnimationBarWidget(this, graphics::CImage(GetImageName("anim_bar")), userData));
    bar->SetSize(0, rowHeight);
    bar->RemFlags(FlagHidden | FlagDisabled);
    m_BarsContainer->AddWidget(bar);

    CLabelWidget::Ptr label(new CLabelWidget(m_Font, caption, Id(), 0, 0));
    label->SetJustifications(JustifyCenterH, JustifyCenterV);
    m_LabelsContainer->AddWidget(label);

    // The row goes to the bottom. Sizes are updated first because the vertical range uses
    // ContentHeight, and ScrollRows then places the row below the heights of the rows above it.
    // UpdateVerticalScroll also returns the view to the top.
    m_Rows.emplace_back(bar, label);
    UpdateSizes();
    UpdateVerticalScroll();
    ScrollRows();
    return bar.get();
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int userData)
{
    // Delegates to the const overload so the search exists only once.
    return const_cast<CAnimationBarWidget*>(static_cast<const CTimeLineWidget*>(this)->GetAnimationBarByUserData(userData));
}

const CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int userData) const
{
    // With duplicate user data, the topmost bar wins.
    for (const Row& row : m_Rows) {
        if (row.first->GetUserData() == userData)
            return row.first.get();
    }
    return nullptr;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::GetSelectedKeyPoint()
{
    for (const Row& row : m_Rows) {
        if (CKeyPointWidget* keyPoint = row.first->GetSelectedKeyPoint())
            return keyPoint;
    }
    return nullptr;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::GetSelectedAnimation()
{
    for (const Row& row : m_Rows) {
        if (CAnimationWidget* span = row.first->GetSelectedAnimation())
            return span;
    }
    return nullptr;
}

CTimeLineWidget::RowList::iterator CTimeLineWidget::FindRow(const CWidget* bar)
{
    // Compares by address only, so a sender of any widget type may be passed, and one that is not
    // a bar of this timeline yields the end.
    return std::find_if(m_Rows.begin(), m_Rows.end(), [bar](const Row& r) { return r.first.get() == bar; });
}

bool CTimeLineWidget::RemoveAnimationBar(CAnimationBarWidget& bar)
{
    const auto row = FindRow(&bar);
    if (row == m_Rows.end())
        return false;
    // No group drag may keep the bar or its key points.
    if (m_GroupBar == &bar)
        ResetGroup();
    // Dropped even when another bar leads the group, so MoveGroup never touches a removed bar.
    m_Group.erase(&bar);
    if (m_BarsContainer)
        m_BarsContainer->RemoveWidget(row->first.get());
    if (m_LabelsContainer)
        m_LabelsContainer->RemoveWidget(row->second.get());
    // A removed bar that is still held elsewhere no longer points back here.
    row->first->ResetTimeLine();
    m_Rows.erase(row);
    UpdateSizes();
    UpdateVerticalScroll();
    ScrollRows();
    return true;
}

void CTimeLineWidget::Clear()
{
    ResetGroup();
    for (const Row& row : m_Rows) {
        // Each bar empties itself before its back-pointer is cut and it leaves its container.
        row.first->Clear();
        row.first->ResetTimeLine();
        if (m_BarsContainer)
            m_BarsContainer->RemoveWidget(row.first.get());
        if (m_LabelsContainer)
            m_LabelsContainer->RemoveWidget(row.second.get());
    }
    m_Rows.clear();
    UpdateVerticalScroll();
}

void CTimeLineWidget::SetScrollValue(bool vertical, float value)
{
    // Before the scroll bars exist, setting does nothing and getting gives 0.
    if (const CScrollWidget::Ptr& scroll = vertical ? m_VerticalScroll : m_HorizontalScroll)
        scroll->SetValue(value);
}

float CTimeLineWidget::GetScrollValue(bool vertical) const
{
    const CScrollWidget::Ptr& scroll = vertical ? m_VerticalScroll : m_HorizontalScroll;
    return scroll ? scroll->GetValue() : 0.0f;
}

void CTimeLineWidget::OnKeyPointRemoved(CAnimationBarWidget* bar, CKeyPointWidget* keyPoint)
{
    // Removing the pressed key point cancels the whole group; removing any other key point just
    // drops it from its bar's member list.
    if (keyPoint == m_GroupKeyPoint) {
        ResetGroup();
        return;
    }
    const auto members = m_Group.find(bar);
    if (members == m_Group.end())
        return;
    auto& list = members->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const GroupMember& m) { return m.keyPoint.get() == keyPoint; }),
               list.end());
}

void CTimeLineWidget::ResetGroup()
{
    m_GroupBar = nullptr;
    m_GroupKeyPoint = nullptr;
    m_Group.clear();
}

void CTimeLineWidget::PrepareGroupDrag(CAnimationBarWidget* sender, CKeyPointWidget* pressed, unsigned modifiers)
{
    // Builds the group for a Ctrl-press. Without Alt only the sender's bar takes part; with Alt
    // every bar does. In each bar, every key point at or after the pressed frame, except the
    // pressed one, becomes a member with its distance from the pressed frame. A key point on
    // another bar at the same frame gets offset 0.
    const int pressedFrame = pressed->GetFrame();
    int smallestGap = -1;
    for (const Row& row : m_Rows) {
        CAnimationBarWidget* bar = row.first.get();
        if (bar != sender && !(modifiers & AltPressed))
            continue;
        // In list order, "first" is the pressed key point on the sender's bar and the first
        // at-or-after key point on any other bar. "previous" is the key point just before it.
        const CKeyPointWidget* previous = nullptr;
        const CKeyPointWidget* first = nullptr;
        for (const KeyPointPtr& keyPoint : bar->GetKeyPointList()) {
            const bool atOrAfter = keyPoint->GetFrame() >= pressedFrame;
            if (atOrAfter && keyPoint.get() != pressed)
                m_Group[bar].push_back(GroupMember{keyPoint, keyPoint->GetFrame() - pressedFrame});
            if (!first) {
                if (bar == sender ? keyPoint.get() == pressed : atOrAfter)
                    first = keyPoint.get();
                else
                    previous = keyPoint.get();
            }
        }
        // The gap is how far the group can move left before that bar's leading key point lands on
        // the one before it. Example: pressed at 10 with 6 before it gives a gap of 4. Another bar
        // with 12 after and 11 before gives a gap of 1. The smallest, 1, is kept, so 10 - 1 = 9 is
        // passed on.
        if (first && previous) {
            const int gap = first->GetFrame() - previous->GetFrame();
            if (smallestGap < 0 || gap < smallestGap)
                smallestGap = gap;
        }
    }
    m_GroupBar = sender;
    m_GroupKeyPoint = pressed;
    // If no bar has a key point before its leading one, the gap stays -1 and SelectKeyPoint is not
    // called.
    if (smallestGap >= 0)
        sender->SelectKeyPoint(pressed, true, pressedFrame - smallestGap, nullptr);
}

void CTimeLineWidget::MoveGroup()
{
    // Handlers of the members' reports may change the timeline: work on a copy that keeps them alive.
    const AnimationBarPtr groupBar(m_GroupBar);
    const KeyPointPtr groupKeyPoint(m_GroupKeyPoint);
    std::vector<std::pair<AnimationBarPtr, std::vector<GroupMember>>> group;
    for (const auto& entry : m_Group)
        group.emplace_back(AnimationBarPtr(entry.first), entry.second);

    // The pressed key point is deselected first. While a member is the selected one, the
    // "key_point_changed" it sends does not match the group key point in OnChildAction, so
    // MoveGroup does not start again for it.
    groupBar->ClearSelection();
    groupKeyPoint->SetSelected(false, false);
    for (const auto& [bar, members] : group) {
        for (const GroupMember& member : members) {
            bar->SelectKeyPoint(member.keyPoint.get(), false, -1, nullptr);
            member.keyPoint->SetSelected(true, false);
            // Members follow the pressed key point's new frame: if it moves from 10 to 14, a
            // member with offset 3 goes to 17.
            member.keyPoint->SetFrame(groupKeyPoint->GetFrame() + member.offset, true);
            member.keyPoint->SetSelected(false, false);
        }
        bar->ClearSelection();
    }
    // The pressed key point ends up selected again, as it was before the move.
    groupBar->SelectKeyPoint(groupKeyPoint.get(), false, -1, nullptr);
    groupKeyPoint->SetSelected(true, false);
}

void CTimeLineWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (!sender)
        return;
    // Actions are compared without regard to case.
    const bool keyPointSelected = strcasecmp(action, "key_point_selected") == 0;
    if (keyPointSelected || strcasecmp(action, "animation_selected") == 0) {
        // Only a bar of this timeline is one: any widget may carry the id, or call this.
        const auto senderRow = FindRow(sender);
        if (senderRow != m_Rows.end()) {
            const AnimationBarPtr bar = senderRow->first;
            for (const Row& row : m_Rows) {
                // Clearing every other bar keeps one selection across the whole timeline.
                if (row.first != bar)
                    row.first->ClearSelection();
            }
            if (keyPointSelected) {
                // Any new key point selection ends the old group; a Ctrl-press then builds a new
                // one. The current frame jumps to the selected key point.
                ResetGroup();
                if (const KeyPointPtr keyPoint = KeyPointPtr(bar->GetSelectedKeyPoint())) {
                    SetCurrentFrame(keyPoint->GetFrame(), true);
                    // The frame's handlers may change the rows: a group drag starts only from a key
                    // point still selected in a row of this timeline.
                    const unsigned modifiers = static_cast<unsigned>(keyPoint->GetPressModifiers());
                    if ((modifiers & ControlPressed) && FindRow(bar.get()) != m_Rows.end() &&
                        bar->GetSelectedKeyPoint() == keyPoint.get())
                        PrepareGroupDrag(bar.get(), keyPoint.get(), modifiers);
                }
            }
        }
        // Forwarded even when the sender is not one of the rows, always with the timeline as
        // sender.
        CWidget::OnChildAction(action, this);
    } else if (strcasecmp(action, "key_point_changed") == 0) {
        // The group moves only while the group key point is still the selected one, so the change
        // came from dragging it.
        if (m_GroupKeyPoint && m_GroupBar && GetSelectedKeyPoint() == m_GroupKeyPoint)
            MoveGroup();
        CWidget::OnChildAction(action, this);
    } else if (strcasecmp(action, "key_point_changing_ended") == 0) {
        CWidget::OnChildAction(action, this);
    } else if (strcasecmp(action, "value_changed") == 0) {
        // The horizontal scroll moves both the ruler and the rows, the vertical scroll only the
        // rows. Scroll changes are not passed on to the parent.
        if (sender == m_HorizontalScroll.get()) {
            ScrollScale();
            ScrollRows();
        } else if (sender == m_VerticalScroll.get()) {
            ScrollRows();
        }
    } else if (strcasecmp(action, "pressed") == 0 && sender->GetId() == "button_close") {
        // A press on the close button reaches the parent as "timeline_close".
        CWidget::OnChildAction("timeline_close", this);
    }
}

misc::Vector<float> CTimeLineWidget::ToParent(const misc::Vector<int>& pos) const
{
    // Rotates, then adds the offset, to give the point in the parent's space. A drag measured
    // there stays valid while the widget's own coordinates shift under the mouse.
    misc::Vector<float> p(static_cast<float>(pos.x), static_cast<float>(pos.y));
    p *= GetRotation();
    return p + GetOffset();
}

bool CTimeLineWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Children get the press first. Only a press none of them takes, on a draggable timeline that
    // has a parent, starts a move.
    if (CWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    if (!m_Draggable || !GetParentWidget())
        return false;
    m_Moving = true;
    m_GrabPoint = ToParent(pos);
    m_GrabOffset = GetOffset();
    return true;
}

bool CTimeLineWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // Non-broadcast moves are refused without reaching the children; broadcast ones are always
    // claimed.
    if (!broadcast)
        return false;
    CWidget::OnMouseMove(pos, modifiers, broadcast);
    if (m_Moving) {
        // The new offset is the start offset plus the distance travelled in the parent's space.
        // Grabbed at (100,50) with offset (10,10), the mouse at (130,45) gives offset (40,5).
        const misc::Vector<float> offset = m_GrabOffset + (ToParent(pos) - m_GrabPoint);
        SetOffset(offset.x, offset.y);
    }
    return true;
}

bool CTimeLineWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // The base gets the release even when it is not a broadcast one.
    CWidget::OnMouseUp(pos, button, modifiers, broadcast);
    if (!broadcast)
        return false;
    if (m_Moving) {
        const misc::Vector<float> offset = m_GrabOffset + (ToParent(pos) - m_GrabPoint);
        SetOffset(offset.x, offset.y);
        m_Moving = false;
    }
    return true;
}

bool CTimeLineWidget::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    return CWidget::OnMouseWheel(pos, delta, modifiers, broadcast);
}

float CTimeLineWidget::ContentWidth() const
{
    // 100 frames at 5 px with an offset of 20 gives 520.
    return static_cast<float>(m_TotalFrames) * m_PixelsPerFrame + m_ScaleOffset;
}

float CTimeLineWidget::ContentHeight() const
{
    // Assumes every row is as tall as the first: 3 rows of 24 give 72.
    return m_Rows.empty() ? 0.0f : static_cast<float>(m_Rows.size()) * m_Rows.front().first->GetSize().y;
}

void CTimeLineWidget::UpdateSizes()
{
    if (!m_BarsContainer || !m_LabelsContainer)
        return;
    const float width = ContentWidth();
    const float height = ContentHeight();
    m_BarsContainer->SetSize(width, height);
    m_LabelsContainer->SetSize(m_LabelsContainer->GetSize().x, height);
    for (const Row& row : m_Rows) {
        // Bars take the content width; each label takes the label column's width and its bar's
        // height.
        row.first->SetSize(width, row.first->GetSize().y);
        row.second->SetSize(m_LabelsContainer->GetSize().x, row.first->GetSize().y);
    }
}

void CTimeLineWidget::UpdateVerticalScroll()
{
    if (!m_VerticalScroll)
        return;
    // One scroll step is one row. Setting the value to 0 returns the view to the top on every
    // call.
    if (!m_Rows.empty())
        m_VerticalScroll->SetButtonValue(m_Rows.front().first->GetSize().y);
    m_VerticalScroll->SetMaxValue(ContentHeight());
    m_VerticalScroll->SetValue(0);
    if (m_PanelAnimations)
        m_VerticalScroll->SetPageSize(m_PanelAnimations->GetSize().y);
}

void CTimeLineWidget::UpdateHorizontalScroll()
{
    if (!m_HorizontalScroll)
        return;
    // The horizontal scroll counts frames. 100 frames with an offset of 20 at 5 px gives a maximum
    // of 104. One step is a twentieth of that, and the page is the view width in frames: 400 px /
    // 5 = 80.
    const float maxValue = static_cast<float>(m_TotalFrames) + m_ScaleOffset / m_PixelsPerFrame;
    m_HorizontalScroll->SetMaxValue(maxValue);
    m_HorizontalScroll->SetButtonValue(maxValue / 20);
    m_HorizontalScroll->SetValue(0);
    if (m_ViewPanel)
        m_HorizontalScroll->SetPageSize(m_ViewPanel->GetSize().x / m_PixelsPerFrame);
}

void CTimeLineWidget::ScrollScale()
{
    if (!m_ScaleBar || !m_HorizontalScroll)
        return;
    const float width = ContentWidth();
    m_ScaleBar->SetSize(width, m_ScaleBar->GetSize().y);
    // The scroll value maps in proportion onto the content width: 52 of 104 over 520 px moves the
    // ruler to -260.
    m_ScaleBar->SetOffset(m_HorizontalScroll->GetValue() * -width / m_HorizontalScroll->GetMaxValue(),
                          m_ScaleBar->GetOffset().y);
}

void CTimeLineWidget::ScrollRows()
{
    if (!m_VerticalScroll || !m_BarsContainer || !m_LabelsContainer)
        return;
    // Without a horizontal scroll the rows do not shift sideways.
    const float x = m_HorizontalScroll ? m_HorizontalScroll->GetValue() * -ContentWidth() / m_HorizontalScroll->GetMaxValue()
                                       : 0.0f;
    const float y = m_VerticalScroll->GetValue() * -ContentHeight() / m_VerticalScroll->GetMaxValue();
    const float viewX = m_ViewPanel ? m_ViewPanel->GetOffset().x : 0.0f;
    // The bars are shifted by the ruler panel's x so frames line up under the ruler; the labels
    // scroll only vertically.
    m_BarsContainer->SetOffset(viewX + x, y);
    m_LabelsContainer->SetOffset(0, y);
    float rowY = 0;
    // Rows stack in list order, each below the total height of those above it; their x is kept.
    for (const Row& row : m_Rows) {
        row.first->SetOffset(row.first->GetOffset().x, rowY);
        row.second->SetOffset(row.second->GetOffset().x, rowY);
        rowY += row.first->GetSize().y;
    }
}

void CTimeLineWidget::UpdateLayout()
{
    // Sizes come before the scroll ranges, and the ranges come before the positions that divide by
    // them.
    UpdateSizes();
    UpdateVerticalScroll();
    UpdateHorizontalScroll();
    ScrollScale();
    ScrollRows();
}

void CTimeLineWidget::DropWidgets()
{
    // The rows are emptied before the children go. Every reference is dropped afterwards, so a
    // repeated Load builds everything anew.
    Clear();
    for (const CWidget::Ptr& w : {m_Background, CWidget::Ptr(m_VerticalScroll), CWidget::Ptr(m_HorizontalScroll)}) {
        if (w)
            RemoveWidget(w.get());
    }
    RemoveAllWidgets();
    if (m_ScaleBar)
        m_ScaleBar->ResetTimeLine();
    m_ScaleBar.reset();
    m_Background.reset();
    m_VerticalScroll.reset();
    m_HorizontalScroll.reset();
    m_ViewPanel.reset();
    m_BarsContainer.reset();
    m_LabelsContainer.reset();
    m_PanelMain.reset();
    m_PanelAnimations.reset();
    m_PanelLabels.reset();
    m_PanelAnimationBar.reset();
    m_ButtonClose.reset();
}

void CTimeLineWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // A Load replaces everything a previous one built.
    DropWidgets();
    int length = 0;
    element.ReadValue("length", length);
    // A missing "step_line" keeps the current width; an unusable one is logged and also kept.
    float step = m_PixelsPerFrame;
    if (element.ReadValue("step_line", step)) {
        if (IsUsableStep(step))
            m_PixelsPerFrame = step;
        else
            diag::CLog::Instance().Print("gui", diag::LogError,
                                         "timeline '%s': step_line '%s' is not a positive width; %g kept", GetId().c_str(),
                                         element.GetValue("step_line").c_str(), m_PixelsPerFrame);
    }
    element.ReadValue("frames_per_second", m_FramesPerSecond);
    element.ReadValue("scale_offset", m_ScaleOffset);
    if (!std::isfinite(m_ScaleOffset))
        m_ScaleOffset = 20;
    element.ReadValue("draggable", m_Draggable);
    // A rate outside 1..1000 becomes 20; a rate of 0 is replaced without a log entry.
    if (m_FramesPerSecond <= 0 || m_FramesPerSecond > kMaxFramesPerSecond) {
        if (m_FramesPerSecond != 0)
            diag::CLog::Instance().Print("gui", diag::LogError,
                                         "timeline '%s': %d frames per second is not in 1..%d; 20 taken", GetId().c_str(),
                                         m_FramesPerSecond, kMaxFramesPerSecond);
        m_FramesPerSecond = 20;
    }
    if (length < 0 || length > kMaxLength) {
        diag::CLog::Instance().Print("gui", diag::LogError, "timeline '%s': a length of %d seconds is not in 0..%d; 0 taken",
                                     GetId().c_str(), length, kMaxLength);
        length = 0;
    }
    // Within the limits the product fits an int: 10 seconds at 20 fps gives 200 frames.
    m_TotalFrames = length * m_FramesPerSecond;

    m_Font = core::CFontManager::Instance().GetItem(element.GetValue("font").c_str());

    m_Images.clear();
    const std::pair<const char*, const char*> images[] = {{"keypoint", "keypoint_image"},
                                                          {"anim_normal", "anim_image_normal"},
                                                          {"anim_assigned", "anim_image_assigned"},
                                                          {"anim_bar", "anim_bar_image"}};
    // A key missing from the settings stores an empty texture name.
    for (const auto& [name, key] : images) {
        String<char, 88> texture;
        core::ReadSettingToFixedString(element, key, texture);
        m_Images[name] = texture;
    }

    String<char, 88> backImage;
    core::ReadSettingToFixedString(element, "back_image", backImage);
    CImageWidget::Ptr background(new CImageWidget(backImage, Id(), 0, 0));
    background->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    background->GetImage().SetFlags(background->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                    graphics::CImage::FlagIntDest);
    m_Background = background;
    AddWidget(m_Background);

    CWidget::Load(element, templates);
    // The background is sized only after the base Load has set the timeline's size.
    m_Background->SetSize(GetSize().x, GetSize().y);

    // These panels come from the children that the base Load created from the element.
    m_ButtonClose = GetWidget("button_close");
    m_PanelLabels = GetWidget("panel_labels", true);
    m_PanelMain = GetWidget("panel_main", true);
    m_ViewPanel = GetWidget("panel_scale", true);
    m_PanelAnimations = GetWidget("panel_animations", true);
    m_PanelAnimationBar = GetWidget("panel_animation_bar", true);
    std::string missing;
    const std::pair<const char*, const CWidget::Ptr*> required[] = {
        {"button_close", &m_ButtonClose},         {"panel_labels", &m_PanelLabels},
        {"panel_main", &m_PanelMain},             {"panel_scale", &m_ViewPanel},
        {"panel_animations", &m_PanelAnimations}, {"panel_animation_bar", &m_PanelAnimationBar}};
    for (const auto& [name, panel] : required) {
        if (!*panel)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    }
    // All panels are dropped, so the containers are never built and AddAnimationBar returns null.
    if (!missing.empty()) {
        // The layout below measures every one of them; without them the timeline stays an empty panel.
        diag::CLog::Instance().Print("gui", diag::LogError, "timeline '%s': no %s declared; it takes no bars",
                                     GetId().c_str(), missing.c_str());
        m_ButtonClose.reset();
        m_PanelLabels.reset();
        m_PanelMain.reset();
        m_ViewPanel.reset();
        m_PanelAnimations.reset();
        m_PanelAnimationBar.reset();
        return;
    }
    // The close button sits in the top-right corner.
    m_ButtonClose->SetOffset(GetSize().x - m_ButtonClose->GetSize().x, 0);

    const graphics::CImage none;
    CWidget& panelMain = *m_PanelMain;
    CWidget& panelScale = *m_ViewPanel;
    CWidget& panelAnimations = *m_PanelAnimations;

    m_VerticalScroll.reset(new CScrollWidget(none, none, none, none, true, Id(), 0, 0));
    const CWidgetLoad verticalLoad(*m_VerticalScroll, element.GetNamedChild("vertical_scroll"), templates);
    // The vertical scroll sits on the right edge, starting below the ruler panel's height.
    m_VerticalScroll->SetOffset(GetSize().x - m_VerticalScroll->GetSize().x, panelScale.GetSize().y);
    m_VerticalScroll->SetMouseWheelK(0);
    AddWidget(m_VerticalScroll);

    // The main panel ends where the close button or the vertical scroll begins, whichever is
    // further left.
    panelMain.SetSize(std::min(m_ButtonClose->GetOffset().x, m_VerticalScroll->GetOffset().x) - panelMain.GetOffset().x,
                      GetSize().y);
    ShowAndClip(panelMain, true);
    panelScale.SetSize(panelMain.GetSize().x - panelScale.GetOffset().x, panelScale.GetSize().y);
    // The ruler inside takes presses whatever kind of widget the layout made the panel.
    ShowAndClip(panelScale, false);

    m_HorizontalScroll.reset(new CScrollWidget(none, none, none, none, false, Id(), 0, 0));
    const CWidgetLoad horizontalLoad(*m_HorizontalScroll, element.GetNamedChild("horizontal_scroll"), templates);
    m_HorizontalScroll->SetOffset(panelMain.GetOffset().x + panelScale.GetOffset().x,
                                  GetSize().y - m_HorizontalScroll->GetSize().y);
    m_HorizontalScroll->SetSize(panelScale.GetSize().x, m_HorizontalScroll->GetSize().y);
    m_HorizontalScroll->SetMouseWheelK(0);
    AddWidget(m_HorizontalScroll);
    // The main panel loses the horizontal scroll's height, and the vertical scroll spans from
    // below the ruler to that new bottom.
    panelMain.SetSize(panelMain.GetSize().x, panelMain.GetSize().y - m_HorizontalScroll->GetSize().y);
    m_VerticalScroll->SetSize(m_VerticalScroll->GetSize().x, panelMain.GetSize().y - panelScale.GetSize().y);

    // The animations panel fills the main panel below the ruler.
    panelAnimations.SetOffset(0, panelScale.GetSize().y);
    panelAnimations.SetSize(panelMain.GetSize().x, panelMain.GetSize().y - panelAnimations.GetOffset().y);

    String<char, 88> scaleImage;
    core::ReadSettingToFixedString(element, "scale_bar_image", scaleImage);
    m_ScaleBar.reset(new CScaleBarWidget(this, graphics::CImage(scaleImage)));
    m_ScaleBar->SetSize(panelScale.GetSize().x, panelScale.GetSize().y);
    m_ScaleBar->RemFlags(FlagHidden | FlagDisabled);
    // The ruler reads its own settings from the same element.
    const CWidgetLoad scaleLoad(*m_ScaleBar, element, templates);
    panelScale.AddWidget(m_ScaleBar);
    ShowAndClip(panelAnimations, true);

    m_BarsContainer.reset(new CWidget());
    panelAnimations.AddWidget(m_BarsContainer);
    m_PanelLabels->SetOffset(0, panelAnimations.GetOffset().y);
    // The labels column is as wide as the main panel's left offset, so it fills the space to the
    // left of it.
    m_PanelLabels->SetSize(panelMain.GetOffset().x, panelAnimations.GetSize().y);
    ShowAndClip(*m_PanelLabels, true);
    m_LabelsContainer.reset(new CWidget());
    m_LabelsContainer->SetSize(panelMain.GetOffset().x, 0);
    m_PanelLabels->AddWidget(m_LabelsContainer);

    // Runs only once every piece exists, since each step measures the others.
    UpdateLayout();
}

} // namespace zq::gui
