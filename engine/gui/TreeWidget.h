#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/Widget.h"
#include "engine/misc/Rect.h"
#include "engine/misc/RefCountedObj.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zq::graphics {
class CFont;
class CTexture;
}

namespace zq::gui {

// A hierarchy of nodes (icon and text each) that the user expands, collapses, selects with Control
// and Shift, scrolls and rearranges by drag and drop. The owner hears of changes through one event
// handler and may refuse moves and selections there. Rows, expand boxes and highlights are drawn by
// the tree itself; its only children are the background and the two scroll bars.
//
// The tree needs a font and a two-frame check texture from Load: without them it draws no rows and
// takes no input (logged once), while the node operations still work.
class CTreeWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CTreeWidget>;

    class CNode : public misc::CRefCountedObj {
    public:
        using Ptr = boost::intrusive_ptr<CNode>;

        enum Flags : int {
            FlagSelected = 1,
            FlagExpanded = 2,
            FlagGroup = 4,
        };

        CNode(const graphics::CImage& icon, const std::wstring& text, int userType, int userData);
        // Lets go of the children one by one, so a long row of siblings does not recurse.
        ~CNode() override;

        graphics::CImage& GetIcon() { return m_Icon; }
        const graphics::CImage& GetIcon() const { return m_Icon; }
        void SetText(const std::wstring& text) { m_Text = text; }
        const std::wstring& GetText() const { return m_Text; }
        void SetUserData(int value) { m_UserData = value; }
        int GetUserData() const { return m_UserData; }
        void SetUserType(int value) { m_UserType = value; }
        int GetUserType() const { return m_UserType; }
        // A colour whose packed value is 0 means the tree's text colour.
        void SetColor(const graphics::Color& color) { m_Color = color; }
        const graphics::Color& GetColor() const { return m_Color; }
        CNode* GetParent() { return m_Parent; }
        const CNode* GetParent() const { return m_Parent; }
        CNode* GetFirstChild() { return m_FirstChild.get(); }
        const CNode* GetFirstChild() const { return m_FirstChild.get(); }
        CNode* GetNextSibling() { return m_NextSibling.get(); }
        const CNode* GetNextSibling() const { return m_NextSibling.get(); }
        CNode* GetPrevSibling() { return m_PrevSibling; }
        const CNode* GetPrevSibling() const { return m_PrevSibling; }

        // Sets the bits unless one of them is already set.
        void RaiseFlag(int bits);
        // Clears the bits when one of them is set.
        void ClearFlag(int bits);
        // True when any of the bits is set.
        bool ReadFlag(int bits) const { return (m_Flags & bits) != 0; }

    private:
        friend class CTreeWidget;

        graphics::Color m_Color;
        graphics::CImage m_Icon;
        std::wstring m_Text;
        int m_UserData;
        int m_UserType;
        CNode* m_Parent = nullptr; // not owning: the parent owns this node
        Ptr m_FirstChild;
        CNode* m_PrevSibling = nullptr; // not owning: the previous sibling owns this node
        Ptr m_NextSibling;
        int m_Flags = 0;
    };

    enum Events : int {
        EventNodeAdded = 0,
        EventNodeMoved = 1,
        EventNodeRemoved = 2,
        EventCheckNodeParent = 3,
        EventIconClicked = 4,
        EventTextDoubleClick = 5,
        EventOnNodeSelection = 6,
    };
    enum TreeColors : int {
        TreeColorTextNormal = 0,
        TreeColorTextSelected = 1,
        TreeColorSelection = 2,
        TreeColorDragTarget = 3,
    };
    enum DropPositions : int {
        DropBefore = 0,
        DropInto = 1,
        DropAfter = 2,
    };
    // handler(tree, event, node, other); the answer counts for the check, click and selection events.
    using EventHandler = std::function<bool(CTreeWidget&, Events, CNode&, CNode*)>;

    CTreeWidget();
    ~CTreeWidget() override;

    // A null parent means the root; null (nothing added) for a parent that is not a group or not in
    // this tree.
    CNode* AddNode(const graphics::CImage& icon, const std::wstring& text, CNode* parent, int userType, int userData);
    CNode* AddNode(const graphics::CImage& icon, const std::wstring& text, int userType, int userData)
    {
        return AddNode(icon, text, nullptr, userType, userData);
    }
    // Asks the handler, moves, reports; false when refused or nothing moved.
    bool MoveNode(CNode& node, CNode* parent, CNode* after);
    // The move alone: after null puts the node first under parent (null: the root).
    bool MoveNodeTo(CNode& node, CNode* parent, CNode* after);
    // Unlinks the node with its subtree; nothing for the root or a node not in this tree.
    void RemoveNode(CNode& node);
    // Drops every node; no event, no range update (callers follow with UpdateNodes).
    void Clear();
    // Expands the ancestors of every selected node, then updates the scroll ranges.
    void UpdateNodes();
    CNode* GetFirstNode() { return m_Root->GetFirstChild(); }
    const CNode* GetFirstNode() const { return m_Root->GetFirstChild(); }
    CNode* GetRoot() { return m_Root.get(); }
    // Every selected node in walk order, collapsed ones included.
    void GetSelectedNodes(std::vector<CNode*>& out);
    void ClearSelection();
    CNode* FindNodeByUserData(int value);
    void SetEventHandler(const EventHandler& handler) { m_Handler = handler; }
    // Deselects everything below the node (not the node); true when anything was selected.
    bool DeselectSubtree(CNode& node);

    // The visible row whose hit rectangle holds the point (tree coordinates); null and an empty
    // rectangle when none.
    void FindNodeByPos(const misc::Vector<float>& point, CNode*& node, misc::Rect<float>& rowRect);
    // Scrolls so that the node shows three rows below the top; nothing for a hidden node.
    void ScrollToNode(CNode& node);
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;
    // Reports "selection_changed" to the parent.
    virtual void OnSelectionChanged();

    // Inspection for the owner and for tests.
    graphics::CFont* GetFont() const { return m_Font; }
    graphics::CTexture* GetCheckTexture() const { return m_CheckTexture; }
    float GetOffset() const { return m_Offset; }
    const graphics::Color& GetTreeColor(TreeColors slot) const;
    bool IsDragging() const { return m_Dragging; }
    CNode* GetDraggedNode() const { return m_DraggedNode; }
    CNode* GetDropTarget() const { return m_DropTarget; }
    int GetDropPosition() const { return m_DropPosition; }
    CNode* GetSelectionAnchor() const { return m_SelectionAnchor; }
    CScrollWidget::Ptr GetVerticalScroll() const { return m_VerticalScroll; }
    CScrollWidget::Ptr GetHorizontalScroll() const { return m_HorizontalScroll; }
    CImageWidget::Ptr GetBackground() const { return m_Background; }
    // Whether the tree has what it needs to show and take input (font, check texture, bars).
    bool IsUsable() const;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // One visible row as the layout walk meets it.
    struct Row {
        CNode* node;
        int depth;
        int index;
    };

    // Pre-order walk from start over its following siblings and all their descendants (only those of
    // expanded nodes when visibleOnly); visit(node, depth) answers false to stop.
    static void Walk(CNode* start, bool visibleOnly, const std::function<bool(CNode&, int)>& visit);
    static bool IsAncestorOrSelf(const CNode* ancestor, const CNode* node);
    static CNode* LastChild(CNode& node);
    bool IsInTree(const CNode* node) const;
    // Links the node after `after` (first when null) under parent; the node must be unlinked.
    static void Link(CNode& node, CNode& parent, CNode* after);
    static void Unlink(CNode& node);
    // Forgets the drag and the anchor when they lie in the subtree of node.
    void ForgetNodesUnder(const CNode& node);
    bool Ask(Events event, CNode& node, CNode* other);
    void Tell(Events event, CNode& node, CNode* other);

    void UpdateScrollRanges();
    void UpdateDropTarget();
    // The parent a drop on the target at the position goes into.
    static CNode* DropParent(CNode* target, int position);
    void EndDrag();
    // Layout: row height, origin and the geometry of one row.
    float RowHeight() const;
    misc::Vector<float> Origin() const;
    // The area rows are drawn in and can be hit in (tree coordinates).
    misc::Rect<float> VisibleArea() const;
    float RowX(int depth) const;
    float RowTop(int index) const;
    misc::Rect<float> ExpandBoxRect(const CNode& node, float x, float top) const;
    misc::Rect<float> IconRect(const CNode& node, float x, float top) const;
    float TextWidth(const CNode& node) const;
    misc::Vector<float> ContentSize() const;
    // FindNodeByPos limited to the visible area.
    CNode* RowAt(const misc::Vector<float>& point, misc::Rect<float>& rowRect);
    // Collapses or expands as a click on the expand box does.
    void ToggleExpanded(CNode& node);
    // Logs once per load why the tree stays inert; answers IsUsable.
    bool CheckUsable();
    void DrawRow(graphics::CRenderer& renderer, const Row& row);

    CNode::Ptr m_Root;
    graphics::CFont* m_Font = nullptr;             // not owned: fonts live in the font manager
    graphics::CTexture* m_CheckTexture = nullptr;  // not owned: textures live in the texture manager
    float m_Offset = 0;
    std::map<int, graphics::Color> m_Colors;
    float m_DragLineLength = 0;
    bool m_Dragging = false;
    misc::Vector<float> m_DragPos;
    // Raw pointers into the tree: every removal forgets them when they fall in the removed subtree.
    CNode* m_DraggedNode = nullptr;
    CNode* m_DropTarget = nullptr;
    int m_DropPosition = DropBefore;
    CNode* m_SelectionAnchor = nullptr;
    EventHandler m_Handler;
    CScrollWidget::Ptr m_HorizontalScroll;
    CScrollWidget::Ptr m_VerticalScroll;
    CImageWidget::Ptr m_Background;
    bool m_InertReported = false;
    std::string m_InertReason;
};

} // namespace zq::gui
