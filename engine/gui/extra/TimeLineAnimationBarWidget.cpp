/*
 * Keeps a bar's key points in a list sorted by frame, and a second list of spans, one per pair of
 * neighbours in the same order, each holding references to its two ends. InsertKeyPoint and
 * RemoveKeyPoint splice the spans so that pairing holds, renumber layers, and RemoveKeyPoint tells
 * the timeline. A "selected" action from a child key point selects it and starts a drag. Broadcast
 * mouse moves then move its frame within the limits SelectKeyPoint set, and a broadcast release
 * ends the drag. DoUpdate places the key points from their frames through the timeline.
 */
#include "engine/gui/extra/TimeLineAnimationBarWidget.h"

#include "engine/gui/extra/TimeLineAnimationWidget.h"
#include "engine/gui/extra/TimeLineKeyPointWidget.h"
#include "engine/misc/Geometry.h"

#include <algorithm>
#include <strings.h>

namespace zq::gui {

namespace {

// Spans number their layers from 100 and key points from 200, so the two ranges stay apart while a
// bar has at most 100 spans.
constexpr unsigned kSpanLayer = 100;
constexpr unsigned kKeyPointLayer = 200;

} // namespace

// The broadcast flags let the bar see broadcast mouse moves and releases, the only ones its
// OnMouseMove and OnMouseUp act on.
CTimeLineWidget::CAnimationBarWidget::CAnimationBarWidget(CTimeLineWidget* timeLine, const graphics::CImage& image,
                                                          int userData)
    : CImageWidget(image, "animation_bar", 0, BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_TimeLine(timeLine),
      m_UserData(userData)
{
}

CTimeLineWidget::CAnimationBarWidget::~CAnimationBarWidget()
{
    // Spans are released before the key points they reference.
    m_Animations.clear();
    m_KeyPoints.clear();
}

void CTimeLineWidget::CAnimationBarWidget::ReportToTimeLine(const char* action, CWidget* sender)
{
    // After ResetTimeLine nothing is reported.
    if (m_TimeLine)
        m_TimeLine->OnChildAction(action, sender);
}

void CTimeLineWidget::CAnimationBarWidget::AddAnimation(AnimationList::iterator before, const KeyPointPtr& left,
                                                        const KeyPointPtr& right)
{
    // Without a timeline the picture names stay empty.
    const String<char, 88> normal = m_TimeLine ? m_TimeLine->GetImageName("anim_normal") : String<char, 88>();
    const String<char, 88> assigned = m_TimeLine ? m_TimeLine->GetImageName("anim_assigned") : String<char, 88>();
    AnimationPtr span(new CAnimationWidget(left, right, graphics::CImage(normal), graphics::CImage(assigned)));
    // before keeps the span list in key point order; end appends.
    m_Animations.insert(before, span);
    AddWidget(span);
}

void CTimeLineWidget::CAnimationBarWidget::DropAnimation(AnimationList::iterator animation)
{
    // The widget leaves the bar before the list drops its reference.
    RemoveWidget(animation->get());
    m_Animations.erase(animation);
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::InsertKeyPoint(int frame, bool interpolate,
                                                                                       int tag)
{
    // Walks to the first key point above frame, so the new one goes in sorted order: with frames
    // 0, 10, 20 and frame 15 it goes before 20.
    auto at = m_KeyPoints.begin();
    for (; at != m_KeyPoints.end() && (*at)->GetFrame() <= frame; ++at) {
        // A key point already on that frame is returned as it is, without the new interpolate or
        // tag.
        if ((*at)->GetFrame() == frame)
            return at->get();
    }
    const String<char, 88> image = m_TimeLine ? m_TimeLine->GetImageName("keypoint") : String<char, 88>();
    KeyPointPtr keyPoint(new CKeyPointWidget(graphics::CImage(image)));
    keyPoint->SetTag(tag);
    // No notify, so a new key point raises no "value_changed".
    keyPoint->SetFrame(frame, false);
    keyPoint->SetInterpolate(interpolate);
    m_KeyPoints.insert(at, keyPoint);
    AddWidget(keyPoint);

    // A span needs two key points; the first one inserted gets none.
    if (m_KeyPoints.size() >= 2) {
        // These defaults are used only with exactly two key points and so no span yet: the span
        // joins them.
        KeyPointPtr left = m_KeyPoints.front();
        KeyPointPtr right = *std::next(m_KeyPoints.begin());
        auto before = m_Animations.end();
        // With spans present the loop always breaks: the new point lies before the first span,
        // inside one, or after the last.
        for (auto span = m_Animations.begin(); span != m_Animations.end(); ++span) {
            const CKeyPointWidget* spanLeft = (*span)->GetLeft();
            const CKeyPointWidget* spanRight = (*span)->GetRight();
            // Before the whole chain, which only the first span can meet: the new span runs from
            // the new point to the old first one and goes in front.
            if (frame < spanLeft->GetFrame()) {
                left = keyPoint;
                right = const_cast<CKeyPointWidget*>(spanLeft);
                before = span;
                break;
            }
            // Inside a span L..R the old span becomes new..R and a span L..new goes before it;
            // spans 0-10, 10-20 with 15 become 0-10, 10-15, 15-20.
            if (frame < spanRight->GetFrame()) {
                left = const_cast<CKeyPointWidget*>(spanLeft);
                right = keyPoint;
                (*span)->SetLeft(keyPoint);
                before = span;
                break;
            }
            // After the last span: a span from its right end is appended, as before stays end.
            if (std::next(span) == m_Animations.end()) {
                left = const_cast<CKeyPointWidget*>(spanRight);
                right = keyPoint;
                break;
            }
        }
        AddAnimation(before, left, right);
    }
    // Layers follow list positions, so they are renumbered after each insert.
    UpdateLayers();
    return keyPoint.get();
}

bool CTimeLineWidget::CAnimationBarWidget::RemoveKeyPoint(CKeyPointWidget* keyPoint)
{
    const auto at = std::find(m_KeyPoints.begin(), m_KeyPoints.end(), KeyPointPtr(keyPoint));
    // A null key point, or one not on this bar, changes nothing.
    if (!keyPoint || at == m_KeyPoints.end())
        return false;
    // Keeps the key point alive until return, as the timeline is told of it after it has left the
    // list.
    const KeyPointPtr keep = *at;
    // Spans exist only with two or more key points.
    if (!m_Animations.empty()) {
        // An end key point takes its only span with it: the first span for the first key point,
        // the last for the last.
        if (at == m_KeyPoints.begin()) {
            DropAnimation(m_Animations.begin());
        } else if (std::next(at) == m_KeyPoints.end()) {
            DropAnimation(std::prev(m_Animations.end()));
        } else {
            // A middle key point joins its two spans: the one ending at it is stretched to the
            // next span's right end and the next is dropped, so 0-10, 10-20 without 10 becomes
            // 0-20.
            for (auto span = m_Animations.begin(); span != m_Animations.end(); ++span) {
                if ((*span)->GetRight() == keyPoint && std::next(span) != m_Animations.end()) {
                    const auto following = std::next(span);
                    (*span)->SetRight(const_cast<CKeyPointWidget*>((*following)->GetRight()));
                    DropAnimation(following);
                    break;
                }
            }
        }
    }
    // The drag limit of the selected key point pointed here: its new neighbour takes over.
    if (m_NextKeyPoint == keyPoint)
        m_NextKeyPoint = std::next(at) != m_KeyPoints.end() ? std::next(at)->get() : nullptr;
    // Removing the selected key point ends any drag on it.
    if (m_SelectedKeyPoint == keyPoint) {
        m_SelectedKeyPoint = nullptr;
        m_NextKeyPoint = nullptr;
        m_Dragging = false;
    }
    // Widget and list entry go before the layers are renumbered and the timeline is told.
    RemoveWidget(keyPoint);
    m_KeyPoints.erase(at);
    UpdateLayers();
    if (m_TimeLine)
        m_TimeLine->OnKeyPointRemoved(this, keyPoint);
    return true;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetKeyPointByFrame(int frame)
{
    // Shares the const lookup.
    return const_cast<CKeyPointWidget*>(static_cast<const CAnimationBarWidget*>(this)->GetKeyPointByFrame(frame));
}

const CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetKeyPointByFrame(int frame) const
{
    // The first key point in list order with that frame.
    for (const KeyPointPtr& keyPoint : m_KeyPoints) {
        if (keyPoint->GetFrame() == frame)
            return keyPoint.get();
    }
    return nullptr;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetNearestKeyPointByFrame(int frame)
{
    return const_cast<CKeyPointWidget*>(
        static_cast<const CAnimationBarWidget*>(this)->GetNearestKeyPointByFrame(frame));
}

const CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetNearestKeyPointByFrame(
    int frame) const
{
    const CKeyPointWidget* nearest = nullptr;
    // Relies on frame order and stops at the first key point above frame: with 0, 10, 20, frame 15
    // gives 10 and frame -1 gives null.
    for (const KeyPointPtr& keyPoint : m_KeyPoints) {
        if (keyPoint->GetFrame() > frame)
            break;
        nearest = keyPoint.get();
    }
    return nearest;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::CAnimationBarWidget::GetSelectedAnimation() const
{
    for (const AnimationPtr& span : m_Animations) {
        if (span->IsSelected())
            return span.get();
    }
    return nullptr;
}

void CTimeLineWidget::CAnimationBarWidget::Clear()
{
    // Spans go first, as they reference key points.
    for (const AnimationPtr& span : m_Animations)
        RemoveWidget(span.get());
    m_Animations.clear();
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        RemoveWidget(keyPoint.get());
    // Swapping empties the bar before the timeline hears of each removed key point, while gone
    // keeps them alive for those calls.
    KeyPointList gone;
    gone.swap(m_KeyPoints);
    m_SelectedKeyPoint = nullptr;
    m_NextKeyPoint = nullptr;
    m_Dragging = false;
    if (m_TimeLine) {
        for (const KeyPointPtr& keyPoint : gone)
            m_TimeLine->OnKeyPointRemoved(this, keyPoint.get());
    }
}

void CTimeLineWidget::CAnimationBarWidget::ClearSelection()
{
    // Drag limits and the dragging flag are left as they were.
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        keyPoint->SetSelected(false, false);
    for (const AnimationPtr& span : m_Animations)
        span->SetSelected(false, false);
    m_SelectedKeyPoint = nullptr;
}

void CTimeLineWidget::CAnimationBarWidget::SelectKeyPoint(CKeyPointWidget* keyPoint, bool drag, int lowLimit,
                                                          CKeyPointWidget* next)
{
    // Without drag only the selected pointer changes; limits from an earlier drag stay.
    m_SelectedKeyPoint = keyPoint;
    if (!keyPoint || !drag)
        return;
    // Limits are taken from the arguments even when the key point is not on this bar.
    m_LowLimit = lowLimit;
    m_NextKeyPoint = next;
    const auto at = std::find(m_KeyPoints.begin(), m_KeyPoints.end(), KeyPointPtr(keyPoint));
    if (at == m_KeyPoints.end())
        return;
    // -1 means the previous key point's frame; the first key point keeps -1, so it can reach frame
    // 0.
    if (m_LowLimit == -1 && at != m_KeyPoints.begin())
        m_LowLimit = (*std::prev(at))->GetFrame();
    // Null means the following key point; the last keeps null, which lets OnMouseMove take it up
    // to the timeline's last frame.
    if (!m_NextKeyPoint && std::next(at) != m_KeyPoints.end())
        m_NextKeyPoint = std::next(at)->get();
}

void CTimeLineWidget::CAnimationBarWidget::UpdateLayers()
{
    unsigned i = 0;
    for (const AnimationPtr& span : m_Animations)
        span->SetLayer(kSpanLayer + i++);
    unsigned j = 0;
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        keyPoint->SetLayer(kKeyPointLayer + j++);
}

void CTimeLineWidget::CAnimationBarWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (!sender)
        return;
    // Only the bar's own key points and spans are taken as such: any widget may carry their ids, or
    // call this.
    const auto isSender = [sender](const auto& child) { return child.get() == sender; };
    // A sender that is neither gives the end iterator of both lists.
    const auto keyPoint = std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(), isSender);
    const auto span = std::find_if(m_Animations.begin(), m_Animations.end(), isSender);
    // "selected" is matched without regard to case, "value_changed" exactly.
    if (strcasecmp(action, "selected") == 0) {
        ClearSelection();
        if (keyPoint != m_KeyPoints.end()) {
            // Limits come from the neighbours (-1 and null); the bar, not the key point, is
            // reported as sender.
            SelectKeyPoint(keyPoint->get(), true, -1, nullptr);
            (*keyPoint)->SetSelected(true, false);
            m_Dragging = true;
            ReportToTimeLine("key_point_selected", this);
        } else if (span != m_Animations.end()) {
            (*span)->SetSelected(true, false);
            ReportToTimeLine("animation_selected", this);
        }
    } else if (strcmp(action, "value_changed") == 0 && keyPoint != m_KeyPoints.end()) {
        // The key point itself is passed on, so the timeline knows which one moved.
        ReportToTimeLine("key_point_changed", sender);
    }
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned, bool broadcast)
{
    if (!broadcast)
        return false;
    if (m_Dragging && m_SelectedKeyPoint && m_TimeLine) {
        // Ctrl held at the key point's press, or no next key point, lets it move up to the
        // timeline's last frame.
        const bool free = (m_SelectedKeyPoint->GetPressModifiers() & ControlPressed) || !m_NextKeyPoint;
        const int high = free ? m_TimeLine->GetTotalFrames() : m_NextKeyPoint->GetFrame();
        int frame = m_TimeLine->GetFrameByPos(static_cast<float>(pos.x));
        // Keeps low < frame < high: with low 10 and next at 20, a pointer on 25 gives 19 and on 3
        // gives 11; if the range is empty the low limit wins.
        frame = std::max(std::min(frame, high - 1), m_LowLimit + 1);
        // An unchanged frame raises nothing; notify asks SetFrame to raise "value_changed".
        if (frame != m_SelectedKeyPoint->GetFrame())
            m_SelectedKeyPoint->SetFrame(frame, true);
    }
    return true;
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers,
                                                     bool broadcast)
{
    if (!broadcast)
        return false;
    // Any broadcast release ends a drag; the timeline gets the selected key point as sender.
    if (m_Dragging) {
        m_Dragging = false;
        ReportToTimeLine("key_point_changing_ended", m_SelectedKeyPoint);
    }
    return CImageWidget::OnMouseUp(pos, button, modifiers, broadcast);
}

void CTimeLineWidget::CAnimationBarWidget::DoUpdate()
{
    if (m_TimeLine) {
        // Each key point's x comes from its frame, so zoom or scroll changes move them on the next
        // update; without a timeline they stay where they are.
        for (const KeyPointPtr& keyPoint : m_KeyPoints)
            keyPoint->SetOffset(m_TimeLine->GetPosByFrame(keyPoint->GetFrame()), 0);
    }
    CImageWidget::DoUpdate();
}

} // namespace zq::gui
