/*
 * Lays out, draws and handles input for a tree of nodes shown as rows in the order Walk visits
 * them. A row's place comes from its index times the font's pixel height and its depth times
 * m_Offset, moved by the insets and the two scroll bar values. The hit tests, drawing, drag
 * feedback and scroll ranges all share the same geometry helpers, so changing one helper changes
 * all of them together. Load builds the bars, background, font and check texture; until all four
 * exist, CheckUsable keeps the tree inert. Handlers reached through Ask may change or reload the
 * tree, so later steps check IsInTree again or hold on to the bar before using it.
 */
#include "engine/gui/TreeWidget.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/RenderStateGuard.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetLoad.h"

#include <algorithm>

// Layout, drawing, input and loading of the tree; the nodes and the structure are in TreeWidget.cpp.

namespace zq::gui {

namespace {

using misc::Rect;
using misc::Vector;

// Anchor sets for the children Load creates: the background follows every parent edge, the
// vertical bar keeps to the right edge and the horizontal bar keeps to the bottom edge.
constexpr unsigned kAllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr unsigned kRightSide = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr unsigned kBottomSide = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorBottom;

// Gives a zero size for a missing bar, so the layout sums still work before Load has built the
// bars.
Vector<float> BarSize(const CScrollWidget::Ptr& bar)
{
    return bar ? bar->GetSize() : Vector<float>();
}

} // namespace

// Load sets all four members; a missing font or a check texture without exactly two frames leaves
// the tree unusable.
bool CTreeWidget::IsUsable() const
{
    return m_Font && m_CheckTexture && m_VerticalScroll && m_HorizontalScroll;
}

// Logs the reason at most once per load, because Load resets m_InertReported; when no reason was
// recorded, the tree simply was never loaded.
bool CTreeWidget::CheckUsable()
{
    if (IsUsable())
        return true;
    if (!m_InertReported) {
        m_InertReported = true;
        diag::CLog::Instance().Print("gui", diag::LogError, "tree '%s': %s; it shows no rows and takes no input",
                                     GetId().c_str(), m_InertReason.empty() ? "not loaded" : m_InertReason.c_str());
    }
    return false;
}

const graphics::Color& CTreeWidget::GetTreeColor(TreeColors slot) const
{
    // A slot that Load never filled gives one shared color built from 0, returned by reference so
    // callers can keep it.
    static const graphics::Color none(0u);
    const auto found = m_Colors.find(slot);
    return found == m_Colors.end() ? none : found->second;
}

// Without a font every row has height 0, so all rows would start at the origin; the callers guard
// against this first.
float CTreeWidget::RowHeight() const
{
    return m_Font ? static_cast<float>(m_Font->GetPixHeight()) : 0.0f;
}

Vector<float> CTreeWidget::Origin() const
{
    // Top-left corner of row 0 in widget coordinates; for example, a left inset of 4 with the
    // horizontal bar at 30 gives x = -26.
    return Vector<float>(GetInsets().left - GetScrollValue(false), GetInsets().top - GetScrollValue(true));
}

// The area that rows may occupy: the widget minus its insets and minus whichever bars exist.
Rect<float> CTreeWidget::VisibleArea() const
{
    const Insets<float>& in = GetInsets();
    return Rect<float>(in.left, in.top, GetSize().x - BarSize(m_VerticalScroll).x - in.left - in.right,
                       GetSize().y - BarSize(m_HorizontalScroll).y - in.top - in.bottom);
}

// Depth 0 text starts one m_Offset in, because the column to its left holds the expand box; for
// example, with an origin x of 4, m_Offset 16 and depth 2, the result is 4 + 3 * 16 = 52.
float CTreeWidget::RowX(int depth) const
{
    return Origin().x + static_cast<float>(depth + 1) * m_Offset;
}

// For example, with an origin y of 4, a 14 px font and index 3, the result is 4 + 3 * 14 = 46.
float CTreeWidget::RowTop(int index) const
{
    return Origin().y + static_cast<float>(index) * RowHeight();
}

// Centres the check texture in the m_Offset-wide column left of x and vertically in the row; for
// example, with x 52, top 46, offset 16, a 9x9 texture and a 14 px row, the box is at (39.5,
// 48.5). Without a texture the rect is empty, so no click hits it.
Rect<float> CTreeWidget::ExpandBoxRect(const CNode&, float x, float top) const
{
    if (!m_CheckTexture)
        return Rect<float>();
    const float w = static_cast<float>(m_CheckTexture->GetWidth());
    const float h = static_cast<float>(m_CheckTexture->GetHeight());
    return Rect<float>(x - m_Offset + (m_Offset - w) / 2, top + (RowHeight() - h) / 2, w, h);
}

Rect<float> CTreeWidget::IconRect(const CNode& node, float x, float top) const
{
    const Rect<float>& icon = node.m_Icon.GetRect();
    // The icon starts at the text column x and is centred vertically in the row.
    return Rect<float>(x, top + (RowHeight() - icon.height) / 2, icon.width, icon.height);
}

float CTreeWidget::TextWidth(const CNode& node) const
{
    return m_Font ? static_cast<float>(m_Font->GetStringWidth(node.m_Text)) : 0.0f;
}

// Width is the farthest right a row's text reaches, measured without the origin; height is the
// number of walked rows times the row height.
Vector<float> CTreeWidget::ContentSize() const
{
    float width = 0;
    int rows = 0;
    Walk(m_Root->GetFirstChild(), true, [&](CNode& node, int depth) {
        const float right = static_cast<float>(depth + 1) * m_Offset + node.m_Icon.GetRect().width + TextWidth(node);
        width = std::max(width, right);
        ++rows;
        return true;
    });
    return Vector<float>(width, static_cast<float>(rows) * RowHeight());
}

// Rows are walked top to bottom, so once the point lies above a row's top, no later row can hold
// it and the walk stops. The hit rect runs from the expand-box column to the end of the text and
// is h + 1 tall, so it overlaps the next row by one pixel; the upper row wins because it is
// checked first. A point beside a row but outside its rect hits nothing.
void CTreeWidget::FindNodeByPos(const Vector<float>& point, CNode*& node, Rect<float>& rowRect)
{
    node = nullptr;
    rowRect = Rect<float>();
    if (!m_Font)
        return;
    const float h = RowHeight();
    int index = 0;
    Walk(GetFirstNode(), true, [&](CNode& n, int depth) {
        const float top = RowTop(index++);
        if (point.y < top)
            return false;
        const float x = RowX(depth);
        const Rect<float> hit(x - m_Offset, top, m_Offset + n.m_Icon.GetRect().width + TextWidth(n), h + 1);
        if (hit.IsContains(point)) {
            node = &n;
            rowRect = hit;
            return false;
        }
        return true;
    });
}

CTreeWidget::CNode* CTreeWidget::RowAt(const Vector<float>& point, Rect<float>& rowRect)
{
    // Rows scrolled under an inset or a bar are not shown there, so they cannot be hit there either.
    CNode* node = nullptr;
    rowRect = Rect<float>();
    if (VisibleArea().IsContains(point))
        FindNodeByPos(point, node, rowRect);
    return node;
}

// Counts the rows before the node; a node the walk never reaches leaves both bars unchanged. The
// node ends up about three rows below the top: with 10 rows before it and h = 14, the vertical
// value is 140 - 42 = 98, and it is clamped at 0.
void CTreeWidget::ScrollToNode(CNode& node)
{
    if (!m_VerticalScroll || !m_HorizontalScroll)
        return;
    int rows = 0;
    int depth = -1;
    Walk(GetFirstNode(), true, [&](CNode& n, int d) {
        if (&n == &node) {
            depth = d;
            return false;
        }
        ++rows;
        return true;
    });
    if (depth < 0)
        return;
    const float h = RowHeight();
    // Each bar reports its value to the parent's handlers, which may load the tree again: a bar that
    // left the tree meanwhile is not moved.
    const CScrollWidget::Ptr vertical = m_VerticalScroll;
    // The horizontal bar scrolls so that the node's depth column comes first.
    m_HorizontalScroll->SetValue(static_cast<float>(depth) * m_Offset);
    if (m_VerticalScroll == vertical)
        vertical->SetValue(std::max(0.0f, static_cast<float>(rows) * h - 3 * h));
}

void CTreeWidget::SetScrollValue(bool vertical, float value)
{
    // A missing bar makes this do nothing.
    if (const CScrollWidget::Ptr& bar = vertical ? m_VerticalScroll : m_HorizontalScroll)
        bar->SetValue(value);
}

float CTreeWidget::GetScrollValue(bool vertical) const
{
    const CScrollWidget::Ptr& bar = vertical ? m_VerticalScroll : m_HorizontalScroll;
    // A missing bar reads as 0, which leaves the origin at the insets.
    return bar ? bar->GetValue() : 0.0f;
}

void CTreeWidget::OnSelectionChanged()
{
    // Passes the action up the parent chain, with the tree itself as the sender.
    CWidget::OnChildAction("selection_changed", this);
}

// Recomputes the bar ranges after the content or the size changed. The page sizes match the
// extents of VisibleArea. The vertical maximum is one pixel past the content, the horizontal one
// adds an m_Offset margin, and a horizontal button step moves half a page. The drop target is
// refreshed because the row under the drag point may now differ.
void CTreeWidget::UpdateScrollRanges()
{
    if (!m_Font || !m_VerticalScroll || !m_HorizontalScroll)
        return;
    const Insets<float>& in = GetInsets();
    const Vector<float> content = ContentSize();
    const Vector<float> vbar = m_VerticalScroll->GetSize();
    const Vector<float> hbar = m_HorizontalScroll->GetSize();
    m_VerticalScroll->SetMaxValue(content.y + 1);
    m_VerticalScroll->SetPageSize(GetSize().y - hbar.y - in.top - in.bottom);
    const float page = GetSize().x - vbar.x - in.left - in.right;
    m_HorizontalScroll->SetMaxValue(content.x + m_Offset);
    m_HorizontalScroll->SetPageSize(page);
    m_HorizontalScroll->SetButtonValue(page / 2);
    UpdateDropTarget();
}

void CTreeWidget::SetSize(float width, float height)
{
    // The page sizes depend on the widget size, so the ranges follow every resize.
    CBaseWidget::SetSize(width, height);
    UpdateScrollRanges();
}

Vector<float> CTreeWidget::GetPreferredSize() const
{
    const Vector<float> h = m_HorizontalScroll ? m_HorizontalScroll->GetPreferredSize() : Vector<float>();
    const Vector<float> v = m_VerticalScroll ? m_VerticalScroll->GetPreferredSize() : Vector<float>();
    // Wide enough for two indent columns and both bars, and tall enough for at least one row.
    return Vector<float>(2 * m_Offset + h.x + v.x, std::max(h.y + v.y, RowHeight()));
}

// Returns the node a drop would make the new parent. It is the target itself for Into on a group,
// or for After on an expanded node with children; otherwise it is the target's parent. A null
// target gives null.
CTreeWidget::CNode* CTreeWidget::DropParent(CNode* target, int position)
{
    if (!target)
        return nullptr;
    const bool group = target->ReadFlag(CNode::FlagGroup);
    if ((group && position == DropInto) ||
        (position == DropAfter && target->ReadFlag(CNode::FlagExpanded) && target->m_FirstChild))
        return target;
    return target->m_Parent;
}

// Picks the row under m_DragPos and where in it the drop lands. A group row is split into thirds
// (before, into, after) and any other row into halves. For example, with h = 15 and dy = 7, a
// group gets Into because 5 <= 7 < 10, and a plain row gets Before because 7 < 7.5.
void CTreeWidget::UpdateDropTarget()
{
    if (!m_Dragging || !m_DraggedNode)
        return;
    CNode* previousParent = DropParent(m_DropTarget, m_DropPosition);
    Rect<float> row;
    CNode* target = RowAt(m_DragPos, row);
    m_DropTarget = target;
    if (!target)
        return;
    const float h = RowHeight();
    const float dy = m_DragPos.y - row.y;
    int position;
    if (target->ReadFlag(CNode::FlagGroup))
        position = dy < h / 3 ? DropBefore : dy < 2 * h / 3 ? DropInto : DropAfter;
    else
        position = dy < h / 2 ? DropBefore : DropAfter;
    m_DropPosition = position;
    CNode* dragged = m_DraggedNode;
    CNode* parent = DropParent(target, position);
    // Rejects drops into the dragged node's own subtree, onto itself, or to the place it already
    // holds next to its siblings.
    if (IsAncestorOrSelf(dragged, parent) || target == dragged ||
        (position == DropBefore && target == dragged->m_NextSibling.get()) ||
        (position == DropAfter && target == dragged->m_PrevSibling)) {
        m_DropTarget = nullptr;
        return;
    }
    // The handler is asked only when the parent differs from that of the previous target; a
    // rejection clears the target, so the next move asks again.
    if (parent == previousParent || !m_Handler)
        return;
    // The root is passed to the handler as nullptr.
    const bool allowed = Ask(EventCheckNodeParent, *dragged, parent == m_Root.get() ? nullptr : parent);
    // The handler may have ended the drag by removing a node.
    if (!allowed || !m_Dragging)
        m_DropTarget = nullptr;
}

void CTreeWidget::EndDrag()
{
    // m_DropPosition is kept, but it means nothing without a target.
    m_Dragging = false;
    m_DraggedNode = nullptr;
    m_DropTarget = nullptr;
}

void CTreeWidget::ToggleExpanded(CNode& node)
{
    // Collapsing hides the descendants, so any that were selected are deselected too, and a change
    // is reported only when DeselectSubtree returns true.
    if (node.ReadFlag(CNode::FlagExpanded)) {
        node.ClearFlag(CNode::FlagExpanded);
        if (DeselectSubtree(node))
            OnSelectionChanged();
    } else {
        node.RaiseFlag(CNode::FlagExpanded);
    }
    // The number of visible rows changed, so the ranges must be recomputed.
    UpdateScrollRanges();
}

bool CTreeWidget::OnMouseDown(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Children such as the scroll bars take the click first.
    if (CWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    if (broadcast || !CheckUsable())
        return false;
    const Vector<float> point(static_cast<float>(pos.x), static_cast<float>(pos.y));
    Rect<float> row;
    CNode::Ptr node(RowAt(point, row));
    if (!node) {
        // A click on no row clears the whole selection but leaves the event unhandled.
        if (DeselectSubtree(*m_Root))
            OnSelectionChanged();
        return false;
    }
    // The row rect starts one column left of the text, so this gives the text column x.
    const float x = row.x + m_Offset;
    if (ExpandBoxRect(*node, x, row.y).IsContains(point)) {
        ToggleExpanded(*node);
        return true;
    }
    if (m_Handler && IconRect(*node, x, row.y).IsContains(point) && Ask(EventIconClicked, *node, nullptr))
        return true;
    if (!IsInTree(node.get()))
        return true; // the handler took the node away

    CNode* anchor = m_SelectionAnchor;
    // Shift selects a range only among siblings of the anchor, and it keeps the anchor, so
    // repeated Shift clicks extend from the same node. For example, with siblings A B C D, anchor
    // D and a click on B, the forward scan from D never meets B, so the range is B to D. Any other
    // Shift click falls through to the plain and Ctrl handling below.
    if ((modifiers & ShiftPressed) && anchor && anchor != node && anchor->m_Parent == node->m_Parent) {
        DeselectSubtree(*node->m_Parent);
        bool forward = false;
        for (CNode* s = anchor; s && !forward; s = s->m_NextSibling.get())
            forward = s == node;
        CNode* first = forward ? anchor : node.get();
        CNode* last = forward ? node.get() : anchor;
        std::vector<CNode::Ptr> range;
        for (CNode* s = first; s; s = s->m_NextSibling.get()) {
            range.push_back(s);
            if (s == last)
                break;
        }
        // Each node is asked in turn, and the handler may take later ones out of the tree: a node
        // gone meanwhile is neither asked nor selected.
        for (const CNode::Ptr& s : range) {
            if (IsInTree(s.get()) && Ask(EventOnNodeSelection, *s, nullptr) && IsInTree(s.get()))
                s->RaiseFlag(CNode::FlagSelected);
        }
    } else {
        m_SelectionAnchor = node.get();
        // Ctrl deselects without asking the handler, but selecting asks.
        if (modifiers & ControlPressed) {
            if (node->ReadFlag(CNode::FlagSelected))
                node->ClearFlag(CNode::FlagSelected);
            else if (Ask(EventOnNodeSelection, *node, nullptr) && IsInTree(node.get()))
                node->RaiseFlag(CNode::FlagSelected);
        } else {
            // A plain click keeps only this node, and a drag starts only if the handler accepts
            // it. The first UpdateDropTarget call finds the node itself and so sets no target.
            DeselectSubtree(*m_Root);
            if (Ask(EventOnNodeSelection, *node, nullptr) && IsInTree(node.get())) {
                node->RaiseFlag(CNode::FlagSelected);
                m_Dragging = true;
                m_DragPos = point;
                m_DraggedNode = node.get();
                m_DropTarget = nullptr;
                UpdateDropTarget();
            }
        }
    }
    // Reported on every path that reaches here, even when nothing changed.
    OnSelectionChanged();
    return true;
}

bool CTreeWidget::OnMouseMove(const Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // Within one row height of an edge, each move scrolls one pixel; for example, with h = 14 and
    // a width of 200, a pointer at x = 190 (> 186) scrolls right.
    if (!broadcast && m_Dragging && CheckUsable()) {
        m_DragPos = Vector<float>(static_cast<float>(pos.x), static_cast<float>(pos.y));
        // One pixel per move near an edge: the user scrolls by moving, not by waiting.
        const float h = RowHeight();
        const float width = GetSize().x - BarSize(m_VerticalScroll).x;
        const float height = GetSize().y - BarSize(m_HorizontalScroll).y;
        if (m_DragPos.x < h)
            SetScrollValue(false, GetScrollValue(false) - 1);
        else if (m_DragPos.x > width - h)
            SetScrollValue(false, GetScrollValue(false) + 1);
        if (m_DragPos.y < h)
            SetScrollValue(true, GetScrollValue(true) - 1);
        else if (m_DragPos.y > height - h)
            SetScrollValue(true, GetScrollValue(true) + 1);
        UpdateDropTarget();
    }
    // Children get every move, including during a drag.
    return CWidget::OnMouseMove(pos, modifiers, broadcast);
}

bool CTreeWidget::OnMouseUp(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Any release ends a drag, also one a scroll bar takes.
    if (CWidget::OnMouseUp(pos, button, modifiers, broadcast)) {
        EndDrag();
        return true;
    }
    if (!m_Dragging)
        return false;
    // Recomputes the target at the release point, then copies the drag state before EndDrag clears
    // it; a broadcast release still ends the drag but moves nothing.
    UpdateDropTarget();
    const CNode::Ptr dragged(m_DraggedNode);
    const CNode::Ptr target(m_DropTarget);
    const int position = m_DropPosition;
    EndDrag();
    if (!dragged || !target || broadcast)
        return false;

    CNode* former = dragged->m_Parent;
    bool moved;
    // An Into drop appends the node after the last child; if the node already is that last child,
    // nothing moves. An empty group is expanded so the moved node shows.
    if (DropParent(target.get(), position) == target) {
        CNode* last = LastChild(*target);
        const bool wasEmpty = !last;
        moved = last != dragged && MoveNodeTo(*dragged, target.get(), last);
        if (moved && wasEmpty)
            target->RaiseFlag(CNode::FlagExpanded);
    } else {
        // After goes behind the target, and Before goes behind the target's previous sibling.
        CNode* after = position == DropAfter ? target.get() : target->m_PrevSibling;
        moved = MoveNodeTo(*dragged, target->m_Parent, after);
    }
    // A refused move is still consumed, but it sends no events.
    if (!moved)
        return true;
    // The moved node and its subtree lose their selection, and the handler learns of the former
    // parent.
    dragged->ClearFlag(CNode::FlagSelected);
    DeselectSubtree(*dragged);
    UpdateScrollRanges();
    Tell(EventNodeMoved, *dragged, former);
    OnSelectionChanged();
    return true;
}

// On the icon or the text a handler may take the double click first; otherwise the row toggles
// expansion, and the click is consumed even off those parts.
bool CTreeWidget::OnDoubleClick(const Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    if (CWidget::OnDoubleClick(pos, modifiers, broadcast))
        return true;
    if (broadcast || !CheckUsable())
        return false;
    const Vector<float> point(static_cast<float>(pos.x), static_cast<float>(pos.y));
    Rect<float> row;
    CNode::Ptr node(RowAt(point, row));
    if (!node)
        return false;
    const float x = row.x + m_Offset;
    const float iconWidth = node->m_Icon.GetRect().width;
    if (m_Handler && IconRect(*node, x, row.y).IsContains(point) && Ask(EventIconClicked, *node, nullptr))
        return true;
    // The text area runs from the end of the icon to the right end of the row rect.
    const Rect<float> text(x + iconWidth, row.y, row.width - m_Offset - iconWidth, row.height);
    if (m_Handler && text.IsContains(point) && Ask(EventTextDoubleClick, *node, nullptr))
        return true;
    if (IsInTree(node.get()))
        ToggleExpanded(*node);
    return true;
}

bool CTreeWidget::OnMouseWheel(const Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    if (CWidget::OnMouseWheel(pos, delta, modifiers, broadcast))
        return true;
    if (!CheckUsable())
        return false;
    // The wheel always goes to the vertical bar, wherever the pointer is over the tree, with the
    // position converted into the bar's own coordinates.
    const bool taken = m_VerticalScroll->OnMouseWheel(m_VerticalScroll->AdaptPos(pos), delta, modifiers, broadcast);
    // Rows moved under the drag point, so the drop target is refreshed.
    UpdateDropTarget();
    return taken;
}

void CTreeWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "tree_template");
    if (const core::CSettingsGroup* insets = tmpl.GetNamedChildRef("insets"))
        SetInsets(ReadInsets(*insets));
    static const char* const kColorKeys[4] = {"color_text_normal", "color_text_selected", "color_selection",
                                              "color_drag_target"};
    // Key i fills slot i, and each slot starts from a color built from 0.
    for (int i = 0; i < 4; ++i) {
        graphics::Color color(0u);
        tmpl.ReadValue(kColorKeys[i], color);
        m_Colors[i] = color;
    }

    // The pictures and bars of an earlier load make way for the template's.
    for (const CWidget::Ptr& child :
         {CWidget::Ptr(m_Background), CWidget::Ptr(m_VerticalScroll), CWidget::Ptr(m_HorizontalScroll)})
        RemoveWidget(child.get());
    RemoveDeadWidgets();
    m_Background.reset();
    m_VerticalScroll.reset();
    m_HorizontalScroll.reset();
    m_CheckTexture = nullptr;
    m_InertReported = false;
    m_InertReason.clear();
    EndDrag();

    const std::string& fontName = tmpl.GetValue("font");
    m_Font = core::CFontManager::Instance().GetItem(fontName.c_str());
    // Without a font nothing else is built; the reason is logged here and marked as reported, so
    // CheckUsable stays quiet.
    if (!m_Font) {
        m_InertReason = "no font '" + fontName + "' in its template";
        diag::CLog::Instance().Print("gui", diag::LogError, "tree '%s': %s; it shows no rows and takes no input",
                                     element.GetValue("id").c_str(), m_InertReason.c_str());
        m_InertReported = true;
        return;
    }
    tmpl.ReadValue("offset", m_Offset);
    tmpl.ReadValue("drag_line_length", m_DragLineLength);
    const std::string& checkName = tmpl.GetValue("check_texture");
    graphics::CTexture* check = core::CTextureManager::Instance().GetItem(checkName.c_str());
    // Frame 0 is the open box, frame 1 the closed one; any other count cannot be drawn as such.
    if (check && check->EnumFrames() == 2)
        m_CheckTexture = check;
    else if (check)
        m_InertReason = "check texture '" + checkName + "' has " + std::to_string(check->EnumFrames()) +
                        " frames, not 2";
    else
        m_InertReason = "no check texture '" + checkName + "'";

    // Builds a bar with empty images, then lets CWidgetLoad configure it from the template's named
    // child; the load object is used only for what its constructor does.
    const auto makeBar = [&](const char* child) {
        const graphics::CImage none;
        CScrollWidget::Ptr bar(new CScrollWidget(none, none, none, none, true, Id(), 0, 0));
        const CWidgetLoad load(*bar, tmpl.GetNamedChild(child), templates);
        return bar;
    };
    m_VerticalScroll = makeBar("vertical_scroll");
    m_HorizontalScroll = makeBar("horizontal_scroll");
    // The bars are placed inside the insets of the preferred size: the vertical bar along the
    // right edge above the horizontal bar, and the horizontal bar along the bottom, left of the
    // vertical bar. Both the wheel step and the button step of the vertical bar are one row.
    const Vector<float> preferred = GetPreferredSize();
    const Insets<float>& in = GetInsets();
    const Rect<float> r(in.left, in.top, std::max(0.0f, preferred.x - in.left - in.right),
                        std::max(0.0f, preferred.y - in.top - in.bottom));
    const Vector<float> v = m_VerticalScroll->GetSize();
    const Vector<float> hz = m_HorizontalScroll->GetSize();
    const float h = RowHeight();
    m_VerticalScroll->SetOffset(r.x + r.width - v.x, r.y);
    m_VerticalScroll->SetSize(v.x, std::max(0.0f, r.height - hz.y));
    m_VerticalScroll->SetAnchors(kRightSide);
    m_VerticalScroll->SetMouseWheelK(h);
    m_VerticalScroll->SetButtonValue(h);
    m_HorizontalScroll->SetOffset(r.x, r.y + r.height - hz.y);
    m_HorizontalScroll->SetSize(std::max(0.0f, r.width - v.x), hz.y);
    m_HorizontalScroll->SetAnchors(kBottomSide);

    m_Background.reset(new CImageWidget(TemplateImage(tmpl, "background"), Id(), 0, 0));
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_Background->SetAnchors(kAllAnchors);
    m_Background->SetSize(preferred.x, preferred.y);
    // Sizing happens after the bars exist, so UpdateScrollRanges has bars to update.
    SetSize(preferred.x, preferred.y);
    AddWidget(m_Background);
    AddWidget(m_VerticalScroll);
    AddWidget(m_HorizontalScroll);
    CWidget::Load(element, templates);
    CheckUsable();
}

// Draws one row: the drag feedback, the expand box for groups, the icon, the selection fill and
// the text.
void CTreeWidget::DrawRow(graphics::CRenderer& renderer, const Row& row)
{
    const CNode& node = *row.node;
    const float h = RowHeight();
    const float x = RowX(row.depth);
    const float top = RowTop(row.index);
    const float iconWidth = node.m_Icon.GetRect().width;
    const float textWidth = TextWidth(node);
    bool dropInto = false;
    if (m_Dragging && row.node == m_DropTarget) {
        dropInto = DropParent(m_DropTarget, m_DropPosition) == m_DropTarget;
        if (!dropInto) {
            // The drop line lies at the row's top for Before and at its bottom otherwise; an Into
            // target is filled in the drag color instead.
            const float y = top + (m_DropPosition != DropBefore ? h : 0.0f);
            renderer.RenderLine(Vector<float>(x + iconWidth, y), Vector<float>(x + iconWidth + m_DragLineLength, y),
                                GetTreeColor(TreeColorDragTarget));
        }
    }
    if (node.ReadFlag(CNode::FlagGroup)) {
        // Frame 1 only for a collapsed group with children; an empty group shows frame 0.
        const uint32_t frame = node.m_FirstChild && !node.ReadFlag(CNode::FlagExpanded) ? 1 : 0;
        const Rect<float> box = ExpandBoxRect(node, x, top);
        renderer.RenderTexture(m_CheckTexture, box.x, box.y, frame, graphics::Color(255, 255, 255, 255));
    }
    const Rect<float> icon = IconRect(node, x, top);
    node.m_Icon.Draw(renderer, icon.x, icon.y);
    const bool selected = node.ReadFlag(CNode::FlagSelected) || dropInto;
    if (selected) {
        renderer.RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(x + iconWidth, top, textWidth, h)),
                                   GetTreeColor(dropInto ? TreeColorDragTarget : TreeColorSelection));
    }
    // A node color with ARGB 0 means the template's normal text color is used; selection overrides
    // both.
    graphics::Color color = node.m_Color;
    if (selected)
        color = GetTreeColor(TreeColorTextSelected);
    else if (color.ToARGB() == 0)
        color = GetTreeColor(TreeColorTextNormal);
    renderer.RenderString(m_Font, node.m_Text, x + iconWidth, top, 2, 2, 1.0f, color, graphics::Color(0u));
}

void CTreeWidget::DoDraw(graphics::CRenderer& renderer)
{
    // The base part is drawn even when the tree is inert.
    CBaseWidget::DoDraw(renderer);
    if (!CheckUsable())
        return;
    graphics::RenderStateGuard guard(renderer);
    const Rect<float> area = VisibleArea();
    // Drawing is clipped to VisibleArea, the same area that clicks are tested against.
    renderer.SetClipPoly(misc::Poly4FromRect(area));
    const float h = RowHeight();
    int index = 0;
    Walk(GetFirstNode(), true, [&](CNode& node, int depth) {
        const float top = RowTop(index);
        // Rows wholly outside the area are skipped; the ones below end the walk.
        if (top > area.y + area.height)
            return false;
        // A row that is partly visible at the top is still drawn, and the clip cuts it.
        if (top + h >= area.y)
            DrawRow(renderer, Row{&node, depth, index});
        ++index;
        return true;
    });
}

} // namespace zq::gui
