/*
 * Holds the tree's nodes in an owning chain under a hidden root that the widget owns. Each node
 * owns its first child and its next sibling through counted pointers, and points to its parent and
 * previous sibling plainly. Link and Unlink rewire these links. AddNode, MoveNode and RemoveNode
 * first check that their nodes hang under this root, then update the scroll ranges and tell the
 * handler. Walk is the pre-order traversal the queries share.
 */
#include "engine/gui/TreeWidget.h"

#include <utility>

// The nodes and the structural operations; layout, drawing, input and loading are in
// TreeWidgetView.cpp.

namespace zq::gui {

CTreeWidget::CNode::CNode(const graphics::CImage& icon, const std::wstring& text, int userType, int userData)
    : m_Color(0u), m_Icon(icon), m_Text(text), m_UserData(userData), m_UserType(userType)
{
}

CTreeWidget::CNode::~CNode()
{
    // Each child's next link is taken before the child is released, so releasing one child never
    // reaches its siblings; only depth still recurses, through the child's own destructor.
    Ptr child = std::move(m_FirstChild);
    while (child) {
        Ptr next = std::move(child->m_NextSibling);
        // A child that someone else still holds must not point back at this node.
        child->m_Parent = nullptr;
        child->m_PrevSibling = nullptr;
        if (next)
            next->m_PrevSibling = nullptr;
        child = std::move(next);
    }
}

void CTreeWidget::CNode::RaiseFlag(int bits)
{
    // With FlagSelected set, RaiseFlag(FlagSelected | FlagExpanded) changes nothing, so
    // FlagExpanded stays clear.
    if (!(m_Flags & bits))
        m_Flags |= bits;
}

void CTreeWidget::CNode::ClearFlag(int bits)
{
    if (m_Flags & bits)
        m_Flags &= ~bits;
}

CTreeWidget::CTreeWidget()
    : CWidget(Id(), 0, BroadcastOnMouseUp), m_Root(new CNode(graphics::CImage(), std::wstring(), 0, 0))
{
    // The root must be a group, or AddNode with a null parent would refuse every node.
    m_Root->RaiseFlag(CNode::FlagGroup);
}

CTreeWidget::~CTreeWidget()
{
    m_HorizontalScroll.reset();
    m_VerticalScroll.reset();
    m_Handler = nullptr;
    m_Colors.clear();
    m_Root.reset();
}

void CTreeWidget::Walk(CNode* start, bool visibleOnly, const std::function<bool(CNode&, int)>& visit)
{
    if (!start)
        return;
    // The climb stops at start's own parent, so the walk covers start, its later siblings and
    // their subtrees. From the root, whose parent is null, it covers the whole tree. Depth counts
    // from 0 at start.
    const CNode* top = start->m_Parent;
    CNode* node = start;
    int depth = 0;
    while (node) {
        if (!visit(*node, depth))
            return;
        if (node->m_FirstChild && (!visibleOnly || node->ReadFlag(CNode::FlagExpanded))) {
            node = node->m_FirstChild.get();
            ++depth;
            continue;
        }
        while (!node->m_NextSibling) {
            node = node->m_Parent;
            --depth;
            // Example: start B under P, with siblings B and C. After C's last descendant the climb
            // reaches P, which is top, and the walk ends.
            if (!node || node == top)
                return;
        }
        node = node->m_NextSibling.get();
    }
}

bool CTreeWidget::IsAncestorOrSelf(const CNode* ancestor, const CNode* node)
{
    // A null node gives false, and so does a null ancestor, since the loop stops before comparing
    // a null node.
    for (; node; node = node->m_Parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

CTreeWidget::CNode* CTreeWidget::LastChild(CNode& node)
{
    CNode* child = node.m_FirstChild.get();
    while (child && child->m_NextSibling)
        child = child->m_NextSibling.get();
    return child;
}

bool CTreeWidget::IsInTree(const CNode* node) const
{
    // A node counts as in this tree only when its parent chain reaches this root; a removed
    // subtree's chain ends at a null parent first.
    return IsAncestorOrSelf(m_Root.get(), node);
}

void CTreeWidget::Link(CNode& node, CNode& parent, CNode* after)
{
    CNode::Ptr keep(&node);
    node.m_Parent = &parent;
    node.m_PrevSibling = after;
    if (after) {
        node.m_NextSibling = std::move(after->m_NextSibling);
        after->m_NextSibling = keep;
    } else {
        node.m_NextSibling = std::move(parent.m_FirstChild);
        parent.m_FirstChild = keep;
    }
    if (node.m_NextSibling)
        node.m_NextSibling->m_PrevSibling = &node;
}

void CTreeWidget::Unlink(CNode& node)
{
    if (!node.m_Parent)
        return;
    // The link that owns the node goes last, so the node lives through the unlinking.
    CNode::Ptr keep(&node);
    CNode::Ptr next = std::move(node.m_NextSibling);
    if (next)
        next->m_PrevSibling = node.m_PrevSibling;
    // A node with no previous sibling is its parent's first child, so the parent's link takes the
    // rest of the chain.
    if (node.m_PrevSibling)
        node.m_PrevSibling->m_NextSibling = std::move(next);
    else
        node.m_Parent->m_FirstChild = std::move(next);
    node.m_Parent = nullptr;
    node.m_PrevSibling = nullptr;
}

void CTreeWidget::ForgetNodesUnder(const CNode& node)
{
    // An ancestor's removal takes these nodes with it just as the node's own removal does.
    if (IsAncestorOrSelf(&node, m_DraggedNode) || IsAncestorOrSelf(&node, m_DropTarget)) {
        m_Dragging = false;
        m_DraggedNode = nullptr;
        m_DropTarget = nullptr;
    }
    if (IsAncestorOrSelf(&node, m_SelectionAnchor))
        m_SelectionAnchor = nullptr;
}

bool CTreeWidget::Ask(Events event, CNode& node, CNode* other)
{
    if (!m_Handler)
        return true;
    // The handler may remove the node or replace itself: the node stays alive for the rest of the
    // caller's work, and the handler for its call. The callers into the tree hold the tree.
    const CNode::Ptr keep(&node);
    const EventHandler handler = m_Handler;
    return handler(*this, event, node, other);
}

void CTreeWidget::Tell(Events event, CNode& node, CNode* other)
{
    // The handler's answer is dropped, so these events cannot be refused.
    Ask(event, node, other);
}

CTreeWidget::CNode* CTreeWidget::AddNode(const graphics::CImage& icon, const std::wstring& text, CNode* parent,
                                         int userType, int userData)
{
    if (!parent)
        parent = m_Root.get();
    // A detached group is refused as well, so nodes are never added to a subtree outside this
    // tree.
    if (!parent->ReadFlag(CNode::FlagGroup) || !IsInTree(parent))
        return nullptr;
    CNode::Ptr node(new CNode(icon, text, userType, userData));
    // Appended after the last child; LastChild walks the whole sibling row to find it.
    Link(*node, *parent, LastChild(*parent));
    UpdateScrollRanges();
    Tell(EventNodeAdded, *node, nullptr);
    return node.get();
}

bool CTreeWidget::MoveNode(CNode& node, CNode* parent, CNode* after)
{
    // The handler sees the root as null, the same as a null parent.
    CNode* asked = parent == m_Root.get() ? nullptr : parent;
    // The handler is asked before MoveNodeTo checks the move, so it also hears of moves that are
    // then refused or change nothing.
    if (!Ask(EventCheckNodeParent, node, asked))
        return false;
    CNode::Ptr keep(&node);
    CNode* former = node.m_Parent;
    if (!MoveNodeTo(node, parent, after))
        return false;
    UpdateScrollRanges();
    Tell(EventNodeMoved, node, former);
    return true;
}

bool CTreeWidget::MoveNodeTo(CNode& node, CNode* parent, CNode* after)
{
    if (!parent)
        parent = m_Root.get();
    if (&node == m_Root.get() || !parent->ReadFlag(CNode::FlagGroup))
        return false;
    if (after && (after->m_Parent != parent || after == &node))
        return false;
    // A node put under itself or its own descendant would own itself and leave the tree.
    if (!IsInTree(&node) || !IsInTree(parent) || IsAncestorOrSelf(&node, parent))
        return false;
    // Already in place: the node sits directly after `after` under the same parent, or is already
    // first when after is null.
    if (node.m_Parent == parent && node.m_PrevSibling == after)
        return false;
    CNode::Ptr keep(&node);
    Unlink(node);
    Link(node, *parent, after);
    return true;
}

void CTreeWidget::RemoveNode(CNode& node)
{
    if (&node == m_Root.get() || !IsInTree(&node))
        return;
    // Held so the node and its subtree outlive the unlinking and the handler's call; after that
    // they are freed unless someone else holds them.
    CNode::Ptr keep(&node);
    Unlink(node);
    ForgetNodesUnder(node);
    UpdateScrollRanges();
    Tell(EventNodeRemoved, node, nullptr);
}

void CTreeWidget::Clear()
{
    // Replacing the root releases the old nodes. The raw drag and anchor pointers are cleared
    // because they may point into those nodes.
    m_Root.reset(new CNode(graphics::CImage(), std::wstring(), 0, 0));
    m_Root->RaiseFlag(CNode::FlagGroup);
    m_Dragging = false;
    m_DraggedNode = nullptr;
    m_DropTarget = nullptr;
    m_SelectionAnchor = nullptr;
}

void CTreeWidget::UpdateNodes()
{
    Walk(GetFirstNode(), false, [](CNode& node, int) {
        if (node.ReadFlag(CNode::FlagSelected)) {
            // A parent already expanded has had its own chain walked.
            for (CNode* p = node.m_Parent; p && !p->ReadFlag(CNode::FlagExpanded); p = p->m_Parent)
                p->RaiseFlag(CNode::FlagExpanded);
        }
        return true;
    });
    UpdateScrollRanges();
}

void CTreeWidget::GetSelectedNodes(std::vector<CNode*>& out)
{
    out.clear();
    Walk(GetFirstNode(), false, [&out](CNode& node, int) {
        if (node.ReadFlag(CNode::FlagSelected))
            out.push_back(&node);
        return true;
    });
}

void CTreeWidget::ClearSelection()
{
    DeselectSubtree(*m_Root);
}

CTreeWidget::CNode* CTreeWidget::FindNodeByUserData(int value)
{
    CNode* found = nullptr;
    // Walk order decides which node wins when several share the value; the walk stops at the
    // first.
    Walk(GetFirstNode(), false, [&](CNode& node, int) {
        if (node.m_UserData == value)
            found = &node;
        return !found;
    });
    return found;
}

bool CTreeWidget::DeselectSubtree(CNode& node)
{
    bool any = false;
    // Starting at the first child leaves the node itself untouched but covers its collapsed
    // descendants too, so ClearSelection from the root clears every node.
    Walk(node.m_FirstChild.get(), false, [&any](CNode& n, int) {
        any = any || n.ReadFlag(CNode::FlagSelected);
        n.ClearFlag(CNode::FlagSelected);
        return true;
    });
    return any;
}

} // namespace zq::gui
