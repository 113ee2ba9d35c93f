#include "GuiFixture.h"

#include "engine/graphics/Font.h"
#include "engine/gui/TreeWidget.h"
#include "engine/gui/WidgetLoad.h"

#include <functional>

using namespace guitest;
using zq::gui::CTreeWidget;
using CNode = zq::gui::CTreeWidget::CNode;

namespace {

// Insets 4 all round, 20 pixels per level, bars 16 thick; the check texture's frames are 12 x 12,
// frame 0 green, frame 1 red.
const char* const kTreeTemplates =
    "<GUITemplates>"
    "<tree_template id=\"t\" font=\"test_font\" offset=\"20\" drag_line_length=\"50\" check_texture=\"box2\" "
    "background=\"treeback\" color_text_normal=\"#255 200 200 200\" color_text_selected=\"#255 255 255 0\" "
    "color_selection=\"#255 0 0 128\" color_drag_target=\"#255 255 0 255\">"
    "<named_object name=\"insets\"><insets left=\"4\" top=\"4\" right=\"4\" bottom=\"4\"/></named_object>"
    "<named_object name=\"vertical_scroll\"><vertical_scroll scroll_template=\"vbar\"/></named_object>"
    "<named_object name=\"horizontal_scroll\"><horizontal_scroll scroll_template=\"hbar\"/></named_object>"
    "</tree_template>"
    "<tree_template id=\"nofont\" offset=\"20\" check_texture=\"box2\"/>"
    "<tree_template id=\"threeframes\" font=\"test_font\" offset=\"20\" check_texture=\"box3\"/>"
    "<tree_template id=\"nocheck\" font=\"test_font\" offset=\"20\"/>"
    "<scroll_template id=\"vbar\" vertical=\"true\" back_image=\"track\" thumb_image=\"knob\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "<scroll_template id=\"hbar\" back_image=\"track\" thumb_image=\"knob\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "</GUITemplates>";

const char* EventName(CTreeWidget::Events e)
{
    static const char* const kNames[] = {"added", "moved", "removed", "check", "icon", "double", "select"};
    return kNames[e];
}

std::string Text(const CNode* node)
{
    if (!node)
        return "-";
    const std::wstring& t = node->GetText();
    return t.empty() ? "root" : std::string(t.begin(), t.end());
}

// "A(A1 A2*) B[]": a group's children in () when expanded, [] when collapsed; * marks selection.
std::string Describe(const CNode* first)
{
    std::string out;
    for (const CNode* n = first; n; n = n->GetNextSibling()) {
        if (!out.empty())
            out += ' ';
        out += Text(n);
        if (n->ReadFlag(CNode::FlagSelected))
            out += '*';
        if (n->ReadFlag(CNode::FlagGroup)) {
            const bool open = n->ReadFlag(CNode::FlagExpanded);
            out += (open ? "(" : "[") + Describe(n->GetFirstChild()) + (open ? ")" : "]");
        }
    }
    return out;
}

CNode* Find(CNode* first, const std::string& text)
{
    for (CNode* n = first; n; n = n->GetNextSibling()) {
        if (Text(n) == text)
            return n;
        if (CNode* inside = Find(n->GetFirstChild(), text))
            return inside;
    }
    return nullptr;
}

class TreeTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        const auto halves = [](uint32_t x, uint32_t) { return x < 12 ? 0xFF00FF00u : 0xFFFF0000u; };
        Declare({{"treeback", 32, 32, 0xFF101010u},
                 {"box2", 24, 12, 0, "cols=\"2\" rows=\"1\" anim_type=\"once\"", halves},
                 {"box3", 36, 12, 0xFF00FF00u, "cols=\"3\" rows=\"1\" anim_type=\"once\""},
                 {"icon", 12, 12, 0xFF0000FFu},
                 {"track", 16, 16, 0xFF202020u},
                 {"knob", 64, 16, 0xFFC0C0C0u},
                 {"arrow", 64, 16, 0xFF4040FFu}},
                true);
    }

    // A tree loaded from the template, at (100, 100), 300 x 200, in the main window.
    CTreeWidget::Ptr MakeTree(const char* tmpl = "t")
    {
        CTreeWidget::Ptr tree = LoadWidget<CTreeWidget>(
            "tree_widget", std::string("<tree id=\"tree\" tree_template=\"") + tmpl + "\"/>", kTreeTemplates);
        tree->SetOffset(100, 100);
        tree->SetSize(300, 200);
        m_Main->AddWidget(tree);
        tree->SetEventHandler([this](CTreeWidget&, CTreeWidget::Events e, CNode& node, CNode* other) {
            m_Events.push_back(std::string(EventName(e)) + " " + Text(&node) + " " + Text(other));
            return m_Answer ? m_Answer(e, node, other) : e != CTreeWidget::EventIconClicked &&
                                                             e != CTreeWidget::EventTextDoubleClick;
        });
        return tree;
    }

    // A(A1 A2 A3) B[] C D[D1 D2[]]: visible rows A A1 A2 A3 B C D.
    static void Fill(CTreeWidget& tree)
    {
        const zq::graphics::CImage icon(zq::String<char, 88>("icon"));
        int data = 0;
        const auto add = [&](const wchar_t* text, CNode* parent, int flags) {
            CNode* n = tree.AddNode(icon, text, parent, 0, ++data);
            n->RaiseFlag(flags);
            return n;
        };
        CNode* a = add(L"A", nullptr, CNode::FlagGroup | CNode::FlagExpanded);
        add(L"A1", a, 0);
        add(L"A2", a, 0);
        add(L"A3", a, 0);
        add(L"B", nullptr, CNode::FlagGroup);
        add(L"C", nullptr, 0);
        CNode* d = add(L"D", nullptr, CNode::FlagGroup);
        add(L"D1", d, 0);
        add(L"D2", d, CNode::FlagGroup);
    }

    float RowHeight(const CTreeWidget& tree) const { return static_cast<float>(tree.GetFont()->GetPixHeight()); }

    // A point on the text of visible row `row` at `depth`, `part` of the way down the row.
    Vector<int> At(const CTreeWidget& tree, int row, int depth, float part = 0.5f) const
    {
        const float h = RowHeight(tree);
        return Vector<int>(100 + 4 + (depth + 1) * 20 + 12 + 4, 100 + 4 + static_cast<int>((row + part) * h));
    }

    void ClickAt(const Vector<int>& p, uint16_t modifiers = KMOD_NONE)
    {
        User().SetModifiers(modifiers);
        User().Click(p.x, p.y);
        User().SetModifiers(KMOD_NONE);
    }

    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> out;
        out.swap(m_Events);
        return out;
    }

    std::vector<std::string> m_Events;
    std::function<bool(CTreeWidget::Events, CNode&, CNode*)> m_Answer;
};

TEST_F(TreeTest, MovesFollowTheRulesAndTheHandlersVeto)
{
    const CTreeWidget::Ptr tree = MakeTree();
    const struct {
        const char* what;
        const char* node;
        const char* parent; // null: the root
        const char* after;
        bool veto;
        bool moved;
        const char* result;
        std::vector<std::string> events;
    } cases[] = {
        {"to its place already", "A2", "A", "A1", false, false, "A(A1 A2 A3) B[] C D[D1 D2[]]", {"check A2 A"}},
        {"refused by the handler", "A1", "B", nullptr, true, false, "A(A1 A2 A3) B[] C D[D1 D2[]]", {"check A1 B"}},
        {"to the root after C", "A1", nullptr, "C", false, true, "A(A2 A3) B[] C A1 D[D1 D2[]]",
         {"check A1 -", "moved A1 A"}},
        {"first under its own parent", "A3", "A", nullptr, false, true, "A(A3 A1 A2) B[] C D[D1 D2[]]",
         {"check A3 A", "moved A3 A"}},
        {"out of the root into a group", "C", "D", "D2", false, true, "A(A1 A2 A3) B[] D[D1 D2[] C]",
         {"check C D", "moved C root"}},
        {"after a node of another parent", "A1", "A", "C", false, false, "A(A1 A2 A3) B[] C D[D1 D2[]]",
         {"check A1 A"}},
        {"under a node that is no group", "A1", "C", nullptr, false, false, "A(A1 A2 A3) B[] C D[D1 D2[]]",
         {"check A1 C"}},
        // A group moved under itself or its own descendant would own itself and leave the tree.
        {"under itself", "D", "D", nullptr, false, false, "A(A1 A2 A3) B[] C D[D1 D2[]]", {"check D D"}},
        {"under its own descendant", "D", "D2", nullptr, false, false, "A(A1 A2 A3) B[] C D[D1 D2[]]",
         {"check D D2"}},
    };
    for (const auto& c : cases) {
        tree->Clear();
        Fill(*tree);
        TakeEvents();
        m_Answer = [&c](CTreeWidget::Events e, CNode&, CNode*) { return !(c.veto && e == CTreeWidget::EventCheckNodeParent); };
        CNode* parent = c.parent ? Find(tree->GetFirstNode(), c.parent) : nullptr;
        CNode* after = c.after ? Find(tree->GetFirstNode(), c.after) : nullptr;
        EXPECT_EQ(tree->MoveNode(*Find(tree->GetFirstNode(), c.node), parent, after), c.moved) << c.what;
        EXPECT_EQ(Describe(tree->GetFirstNode()), c.result) << c.what;
        EXPECT_EQ(TakeEvents(), c.events) << c.what;
    }
}

TEST_F(TreeTest, NodesAddFindSelectAndRemove)
{
    const CTreeWidget::Ptr tree = MakeTree();
    Fill(*tree);
    TakeEvents();
    CNode* c = Find(tree->GetFirstNode(), "C");
    EXPECT_EQ(tree->AddNode(zq::graphics::CImage(), L"X", c, 0, 0), nullptr);
    c->RaiseFlag(CNode::FlagGroup);
    ASSERT_NE(tree->AddNode(zq::graphics::CImage(), L"X", c, 0, 0), nullptr);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>({"added X -"}));
    // A parent from another tree is refused rather than linked across trees.
    CTreeWidget other;
    EXPECT_EQ(other.AddNode(zq::graphics::CImage(), L"Y", c, 0, 0), nullptr);

    // One bit already set blocks the others.
    CNode* a = tree->GetFirstNode();
    a->RaiseFlag(CNode::FlagSelected | CNode::FlagExpanded);
    EXPECT_FALSE(a->ReadFlag(CNode::FlagSelected));
    a->RaiseFlag(CNode::FlagSelected);
    EXPECT_TRUE(a->ReadFlag(CNode::FlagSelected));
    a->ClearFlag(CNode::FlagSelected);
    EXPECT_FALSE(a->ReadFlag(CNode::FlagSelected));
    EXPECT_TRUE(a->ReadFlag(CNode::FlagSelected | CNode::FlagGroup));

    // Searches reach into collapsed groups.
    EXPECT_EQ(Text(tree->FindNodeByUserData(8)), "D1");
    EXPECT_EQ(tree->FindNodeByUserData(99), nullptr);
    Find(tree->GetFirstNode(), "D1")->RaiseFlag(CNode::FlagSelected);
    Find(tree->GetFirstNode(), "A2")->RaiseFlag(CNode::FlagSelected);
    std::vector<CNode*> selected{nullptr};
    tree->GetSelectedNodes(selected);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(Text(selected[0]), "A2");
    EXPECT_EQ(Text(selected[1]), "D1");
    tree->UpdateNodes();
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1 A2* A3) B[] C[X] D(D1* D2[])");
    EXPECT_TRUE(tree->DeselectSubtree(*Find(tree->GetFirstNode(), "D")));
    EXPECT_FALSE(tree->DeselectSubtree(*Find(tree->GetFirstNode(), "D")));
    tree->ClearSelection();
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1 A2 A3) B[] C[X] D(D1 D2[])");

    // Removal takes the subtree; the root and nodes already out stay as they are.
    tree->RemoveNode(*tree->GetRoot());
    CNode::Ptr removed(Find(tree->GetFirstNode(), "D"));
    tree->RemoveNode(*removed);
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1 A2 A3) B[] C[X]");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>({"removed D -"}));
    EXPECT_EQ(removed->GetParent(), nullptr);
    EXPECT_EQ(Describe(removed->GetFirstChild()), "D1 D2[]");
    tree->RemoveNode(*removed);
    EXPECT_TRUE(TakeEvents().empty());
    // Children outliving their parent do not point back at it.
    CNode::Ptr child(removed->GetFirstChild());
    removed.reset();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetNextSibling(), nullptr);
}

TEST_F(TreeTest, RemovingAnAncestorEndsTheDragAndForgetsTheAnchor)
{
    const CTreeWidget::Ptr tree = MakeTree();
    const struct {
        const char* what;
        int dragRow, dragDepth, targetRow;
        float targetPart;
        const char* target;
        const char* removed;
        bool anchorGone;
        const char* result;
    } cases[] = {
        {"the dragged node", 1, 1, 5, 0.8f, "C", "A1", true, "A(A2 A3) B[] C D[D1 D2[]]"},
        {"the dragged node's parent", 1, 1, 5, 0.8f, "C", "A", true, "B[] C D[D1 D2[]]"},
        {"the target", 5, 0, 2, 0.8f, "A2", "A2", false, "A(A1 A3) B[] C* D[D1 D2[]]"},
        {"the target's parent", 5, 0, 2, 0.8f, "A2", "A", false, "B[] C* D[D1 D2[]]"},
    };
    for (const auto& c : cases) {
        tree->Clear();
        Fill(*tree);
        const Vector<int> from = At(*tree, c.dragRow, c.dragDepth);
        User().Move(from.x, from.y);
        User().Press();
        const Vector<int> to = At(*tree, c.targetRow, c.targetRow >= 1 && c.targetRow <= 3 ? 1 : 0, c.targetPart);
        User().Move(to.x, to.y);
        ASSERT_TRUE(tree->IsDragging()) << c.what;
        ASSERT_EQ(Text(tree->GetDropTarget()), c.target) << c.what;
        ASSERT_NE(tree->GetSelectionAnchor(), nullptr) << c.what;
        // The tree holds the only reference: the removed nodes are gone once the call returns.
        tree->RemoveNode(*Find(tree->GetFirstNode(), c.removed));
        EXPECT_FALSE(tree->IsDragging()) << c.what;
        EXPECT_EQ(tree->GetDraggedNode(), nullptr) << c.what;
        EXPECT_EQ(tree->GetDropTarget(), nullptr) << c.what;
        EXPECT_EQ(tree->GetSelectionAnchor() == nullptr, c.anchorGone) << c.what;
        User().Release();
        Frame();
        zq::graphics::CRenderer renderer;
        tree->Draw(renderer);
        EXPECT_EQ(Describe(tree->GetFirstNode()), c.result) << c.what;
    }
}

TEST_F(TreeTest, WithoutFontOrTwoFrameCheckTextureTheTreeIsInert)
{
    const struct {
        const char* what;
        const char* tmpl; // null: made in code, never loaded
        const char* logged;
    } cases[] = {
        {"no font", "nofont", "tree 'tree': no font '' in its template; it shows no rows and takes no input"},
        {"three frames", "threeframes", "check texture 'box3' has 3 frames, not 2"},
        {"no check texture", "nocheck", "no check texture ''"},
        {"never loaded", nullptr, "tree '': not loaded; it shows no rows and takes no input"},
    };
    for (const auto& c : cases) {
        zqtest::LogCapture log;
        CTreeWidget::Ptr tree;
        if (c.tmpl) {
            tree = MakeTree(c.tmpl);
        } else {
            tree.reset(new CTreeWidget());
            m_Main->AddWidget(tree);
            tree->SetOffset(100, 100);
            tree->SetSize(300, 200);
        }
        EXPECT_FALSE(tree->IsUsable()) << c.what;
        // The nodes still work; showing them and input do nothing.
        Fill(*tree);
        tree->GetFirstNode()->RaiseFlag(CNode::FlagSelected);
        TakeLog();
        for (int i = 0; i < 2; ++i) {
            User().Click(150, 110);
            User().DoubleClick(150, 130);
            User().Wheel(-1);
            zq::graphics::CRenderer renderer;
            tree->Draw(renderer);
        }
        EXPECT_TRUE(TakeLog().empty()) << c.what;
        EXPECT_EQ(Describe(tree->GetFirstNode()), "A*(A1 A2 A3) B[] C D[D1 D2[]]") << c.what;
        const std::string text = log.Text();
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << text;
        // Once per load, not once per frame.
        EXPECT_EQ(text.find(c.logged), text.rfind(c.logged)) << c.what;
        m_Main->RemoveWidget(tree.get());
        Frame();
    }
}

TEST_F(TreeTest, ClicksSelectWithControlAndShiftAndReport)
{
    const CTreeWidget::Ptr tree = MakeTree();
    Fill(*tree);
    Frame();
    TakeLog();
    const struct {
        const char* what;
        int row, depth;
        uint16_t modifiers;
        const char* result;
        bool reported;
    } steps[] = {
        {"plain click", 1, 1, KMOD_NONE, "A(A1* A2 A3) B[] C D[D1 D2[]]", true},
        {"shift: a range from the anchor", 3, 1, KMOD_LSHIFT, "A(A1* A2* A3*) B[] C D[D1 D2[]]", true},
        {"shift again: the anchor stays", 2, 1, KMOD_LSHIFT, "A(A1* A2* A3) B[] C D[D1 D2[]]", true},
        {"control adds", 5, 0, KMOD_LCTRL, "A(A1* A2* A3) B[] C* D[D1 D2[]]", true},
        {"control removes", 5, 0, KMOD_LCTRL, "A(A1* A2* A3) B[] C D[D1 D2[]]", true},
        {"shift under another parent acts plain", 3, 1, KMOD_LSHIFT, "A(A1 A2 A3*) B[] C D[D1 D2[]]", true},
        {"shift backwards", 1, 1, KMOD_LSHIFT, "A(A1* A2* A3*) B[] C D[D1 D2[]]", true},
        {"beside the rows", 8, 0, KMOD_NONE, "A(A1 A2 A3) B[] C D[D1 D2[]]", true},
        {"beside the rows again", 8, 0, KMOD_NONE, "A(A1 A2 A3) B[] C D[D1 D2[]]", false},
        // A click and release on one node moves nothing.
        {"group row", 0, 0, KMOD_NONE, "A*(A1 A2 A3) B[] C D[D1 D2[]]", true},
    };
    for (const auto& s : steps) {
        ClickAt(At(*tree, s.row, s.depth), s.modifiers);
        EXPECT_EQ(Describe(tree->GetFirstNode()), s.result) << s.what;
        EXPECT_EQ(TakeLog(), s.reported ? Log({"selection_changed tree"}) : Log()) << s.what;
        EXPECT_FALSE(tree->IsDragging()) << s.what;
    }
}

TEST_F(TreeTest, HandlerRefusesSelectionsAndTakesIconAndTextClicks)
{
    const CTreeWidget::Ptr tree = MakeTree();
    Fill(*tree);
    Frame();
    m_Answer = [](CTreeWidget::Events e, CNode& node, CNode*) {
        if (e == CTreeWidget::EventOnNodeSelection)
            return Text(&node) != "A2";
        return e == CTreeWidget::EventIconClicked || (e == CTreeWidget::EventTextDoubleClick && Text(&node) == "C");
    };
    TakeLog();
    TakeEvents();
    // Refused: nothing selected and no drag, yet the change is reported.
    const Vector<int> a2 = At(*tree, 2, 1);
    User().Move(a2.x, a2.y);
    User().Press();
    EXPECT_FALSE(tree->IsDragging());
    User().Release();
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1 A2 A3) B[] C D[D1 D2[]]");
    EXPECT_EQ(TakeLog(), Log({"selection_changed tree"}));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>({"select A2 -"}));
    // A range skips what the handler refuses.
    ClickAt(At(*tree, 1, 1));
    ClickAt(At(*tree, 3, 1), KMOD_LSHIFT);
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1* A2 A3*) B[] C D[D1 D2[]]");
    TakeLog();
    TakeEvents();

    // The icon (x 24 + 20, 12 wide) is the handler's when it says so: the selection stays.
    const float h = RowHeight(*tree);
    const int iconX = 100 + 4 + 20 + 6;
    User().Click(iconX, 100 + 4 + static_cast<int>(5.5f * h));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>({"icon C -"}));
    EXPECT_TRUE(TakeLog().empty());
    // Double clicks: the text is the handler's for C; on A's text it is refused and A collapses,
    // which deselects its children.
    User().DoubleClick(At(*tree, 5, 0).x, At(*tree, 5, 0).y);
    EXPECT_EQ(TakeEvents().back(), "double C -");
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1 A2 A3) B[] C* D[D1 D2[]]");
    ClickAt(At(*tree, 1, 1));
    TakeLog();
    User().DoubleClick(At(*tree, 0, 0).x, At(*tree, 0, 0).y);
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A*[A1 A2 A3] B[] C D[D1 D2[]]");
    EXPECT_EQ(TakeLog(), Log({"selection_changed tree"}));

    // The expand box (the 20-pixel column left of the icon, box 12 x 12 in its middle) opens and
    // closes; collapsing deselects the children and reports it.
    const int boxX = 100 + 4 + 10;
    const int rowA = 100 + 4 + static_cast<int>(0.5f * h);
    User().Click(boxX, rowA);
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A*(A1 A2 A3) B[] C D[D1 D2[]]");
    EXPECT_TRUE(TakeLog().empty());
    ClickAt(At(*tree, 2 + 1, 1), KMOD_LCTRL);
    TakeLog();
    User().Click(boxX, rowA);
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A*[A1 A2 A3] B[] C D[D1 D2[]]");
    EXPECT_EQ(TakeLog(), Log({"selection_changed tree"}));
    // An empty group still answers its box.
    User().Click(boxX, 100 + 4 + static_cast<int>(1.5f * h));
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A*[A1 A2 A3] B() C D[D1 D2[]]");
}

TEST_F(TreeTest, DragAndDropMovesWhereTheTargetAllows)
{
    const CTreeWidget::Ptr tree = MakeTree();
    // Rows: A A1 A2 A3 B C D (B and D collapsed). Groups: a third before, a third into, a third
    // after; other nodes: half before, half after.
    const struct {
        const char* what;
        int fromRow, fromDepth, toRow, toDepth;
        float part;
        const char* target;
        bool vetoRoot;
        const char* result;
        std::vector<std::string> events;
    } cases[] = {
        {"after a later sibling", 1, 1, 3, 1, 0.8f, "A3", false, "A(A2 A3 A1) B[] C D[D1 D2[]]",
         {"select A1 -", "check A1 A", "moved A1 A"}},
        {"before an earlier sibling", 3, 1, 1, 1, 0.2f, "A1", false, "A(A3 A1 A2) B[] C D[D1 D2[]]",
         {"select A3 -", "check A3 A", "moved A3 A"}},
        {"just before its next sibling", 1, 1, 2, 1, 0.2f, "-", false, "A(A1* A2 A3) B[] C D[D1 D2[]]",
         {"select A1 -"}},
        {"just after its previous sibling", 2, 1, 1, 1, 0.8f, "-", false, "A(A1 A2* A3) B[] C D[D1 D2[]]",
         {"select A2 -"}},
        {"onto itself", 5, 0, 5, 0, 0.5f, "-", false, "A(A1 A2 A3) B[] C* D[D1 D2[]]", {"select C -"}},
        {"into its own subtree", 0, 0, 2, 1, 0.8f, "-", false, "A*(A1 A2 A3) B[] C D[D1 D2[]]", {"select A -"}},
        {"into a collapsed group: last, still collapsed", 5, 0, 6, 0, 0.5f, "D", false, "A(A1 A2 A3) B[] D[D1 D2[] C]",
         {"select C -", "check C D", "moved C root"}},
        {"into an empty group, which opens", 5, 0, 4, 0, 0.5f, "B", false, "A(A1 A2 A3) B(C) D[D1 D2[]]",
         {"select C -", "check C B", "moved C root"}},
        {"after an open group: into it, last", 5, 0, 0, 0, 0.8f, "A", false, "A(A1 A2 A3 C) B[] D[D1 D2[]]",
         {"select C -", "check C A", "moved C root"}},
        // Without a target there is no earlier parent, so the release asks again.
        {"to the root, refused by the handler", 1, 1, 5, 0, 0.8f, "-", true, "A(A1* A2 A3) B[] C D[D1 D2[]]",
         {"select A1 -", "check A1 -", "check A1 -"}},
    };
    for (const auto& c : cases) {
        tree->Clear();
        Fill(*tree);
        tree->UpdateNodes();
        TakeEvents();
        m_Answer = [&c](CTreeWidget::Events e, CNode&, CNode* other) {
            return !(c.vetoRoot && e == CTreeWidget::EventCheckNodeParent && !other);
        };
        const Vector<int> from = At(*tree, c.fromRow, c.fromDepth);
        const Vector<int> to = At(*tree, c.toRow, c.toDepth, c.part);
        User().Move(from.x, from.y);
        User().Press();
        User().Move(to.x, to.y);
        EXPECT_EQ(Text(tree->GetDropTarget()), c.target) << c.what;
        TakeLog();
        User().Release();
        EXPECT_FALSE(tree->IsDragging()) << c.what;
        EXPECT_EQ(Describe(tree->GetFirstNode()), c.result) << c.what;
        EXPECT_EQ(TakeEvents(), c.events) << c.what;
        const bool moved = c.events.back().compare(0, 5, "moved") == 0;
        EXPECT_EQ(TakeLog(), moved ? Log({"selection_changed tree"}) : Log()) << c.what;
    }

    // A release outside the tree ends the drag without a drop.
    tree->Clear();
    Fill(*tree);
    const Vector<int> from = At(*tree, 1, 1);
    const Vector<int> to = At(*tree, 3, 1, 0.8f);
    User().Move(from.x, from.y);
    User().Press();
    User().Move(to.x, to.y);
    ASSERT_EQ(Text(tree->GetDropTarget()), "A3");
    User().Move(700, 600);
    User().Release();
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1* A2 A3) B[] C D[D1 D2[]]");
}

TEST_F(TreeTest, ScrollsByRowsAndByOnePixelPerMoveNearAnEdge)
{
    const CTreeWidget::Ptr tree = MakeTree();
    const zq::graphics::CImage icon(zq::String<char, 88>("icon"));
    for (int i = 0; i < 30; ++i)
        tree->AddNode(icon, L"row " + std::to_wstring(i), 0, i);
    const float h = RowHeight(*tree);
    const auto bar = tree->GetVerticalScroll();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetMaxValue(), 30 * h + 1);
    EXPECT_FLOAT_EQ(bar->GetPageSize(), 200 - 16 - 8);

    User().Move(200, 150);
    User().Wheel(-2);
    EXPECT_FLOAT_EQ(bar->GetValue(), 2 * h);
    // The rows moved with the bar: the top row is now row 2.
    ClickAt(At(*tree, 0, 0));
    EXPECT_EQ(Text(tree->GetSelectionAnchor()), "row 2");

    tree->ScrollToNode(*tree->FindNodeByUserData(20));
    EXPECT_FLOAT_EQ(bar->GetValue(), 17 * h);
    EXPECT_FLOAT_EQ(tree->GetScrollValue(false), 0);

    // Dragging near the bottom of the rows' area: a pixel per move, none while the pointer rests.
    const Vector<int> from = At(*tree, 1, 0);
    User().Move(from.x, from.y);
    User().Press();
    const int nearBottom = 100 + 200 - 16 - static_cast<int>(h / 2);
    for (int i = 1; i <= 4; ++i) {
        User().Move(from.x, nearBottom);
        EXPECT_FLOAT_EQ(bar->GetValue(), 17 * h + i) << i;
    }
    Advance(500);
    EXPECT_FLOAT_EQ(bar->GetValue(), 17 * h + 4);
    // Near the top it goes back.
    User().Move(from.x, 100 + 4 + 2);
    EXPECT_FLOAT_EQ(bar->GetValue(), 17 * h + 3);
    User().Release();
}

// Scrolling to a node moves the two bars in turn, and the first one's report runs the parent's
// handlers. A handler that loads the tree again meanwhile, now without bars, leaves the tree as that
// load made it.
TEST_F(TreeTest, AHandlerLoadingTheTreeAgainAsItScrollsToANode)
{
    const CTreeWidget::Ptr tree = LoadWidget<CTreeWidget>("tree_widget", "<tree tree_template=\"t\"/>", kTreeTemplates);
    tree->SetSize(300, 200);
    Fill(*tree);
    const auto vertical = tree->GetVerticalScroll();
    ASSERT_NE(vertical, nullptr);
    const boost::intrusive_ptr<ReportParentWidget> parent(new ReportParentWidget());
    parent->AddWidget(tree);
    const auto templates = ParseSettings(kTreeTemplates);
    const auto bare = ParseSettings("<tree tree_template=\"nofont\"/>");
    const auto heard =
        LoadAgainOnReport(*parent, "value_changed", *tree, bare->GetFirstChild(), templates->GetFirstChild());
    tree->ScrollToNode(*Find(tree->GetFirstNode(), "A2"));
    EXPECT_EQ(*heard, 1);
    EXPECT_EQ(tree->GetVerticalScroll(), nullptr);
    EXPECT_EQ(vertical->GetParentWidget(), nullptr);
}

// The handler replaces itself while it runs: it runs to its end, on what it captured.
TEST_F(TreeTest, AHandlerReplacingItselfRunsToItsEnd)
{
    const CTreeWidget::Ptr tree = MakeTree();
    Fill(*tree);
    std::string heard;
    tree->SetEventHandler(
        [&heard, name = std::string("the handler first set, long enough to be kept apart")](
            CTreeWidget& t, CTreeWidget::Events, CNode&, CNode*) {
            t.SetEventHandler(nullptr);
            heard = name;
            return true;
        });
    tree->RemoveNode(*Find(tree->GetFirstNode(), "C"));
    EXPECT_EQ(heard, "the handler first set, long enough to be kept apart");
}

// The handler is asked about each node of a shift range in turn and may take later nodes out of the
// tree: a node gone meanwhile is neither asked nor selected.
TEST_F(TreeTest, AShiftRangeSkipsTheNodesTheHandlerRemovesOnTheWay)
{
    const CTreeWidget::Ptr tree = MakeTree();
    Fill(*tree);
    Frame();
    ClickAt(At(*tree, 1, 1));
    TakeEvents();
    m_Answer = [&](CTreeWidget::Events e, CNode& node, CNode*) {
        if (e == CTreeWidget::EventOnNodeSelection && Text(&node) == "A1")
            tree->RemoveNode(*Find(tree->GetFirstNode(), "A3"));
        return true;
    };
    ClickAt(At(*tree, 3, 1), KMOD_LSHIFT);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"select A1 -", "removed A3 -", "select A2 -"}));
    EXPECT_EQ(Describe(tree->GetFirstNode()), "A(A1* A2*) B[] C D[D1 D2[]]");
}

// A tree that fills its window with an image beside it, a drag under way, the window resized: the
// layout resizes the tree, the tree asks its handler about the drop target, and the handler empties
// the window. The layout goes on without the tree and the image the window let go of, and the tree
// lives until the resize is over.
TEST_F(TreeTest, AHandlerEmptyingTheWindowWhileItsLayoutResizesTheTree)
{
    const auto element = ParseSettings("<window><tree_widget id=\"tree\" tree_template=\"t\" flex=\"1\"/>"
                                       "<image_widget id=\"beside\" width=\"40\"/></window>");
    const auto templates = ParseSettings(kTreeTemplates);
    const boost::intrusive_ptr<zq::gui::CBaseWindow> window(new zq::gui::CBaseWindow("w"));
    const zq::gui::CWidgetLoad load(*window, element->GetFirstChild(), templates->GetFirstChild());
    window->SetSize(400, 300);
    window->UpdateLayout();
    CTreeWidget* tree = dynamic_cast<CTreeWidget*>(window->GetWidget("tree").get());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->IsUsable());
    EXPECT_EQ(tree->GetSize(), Vector<float>(360, 300));
    Fill(*tree);
    bool empty = false;
    int asked = 0;
    tree->SetEventHandler([&](CTreeWidget&, CTreeWidget::Events e, CNode&, CNode*) {
        if (e != CTreeWidget::EventCheckNodeParent)
            return true;
        ++asked;
        if (empty)
            window->RemoveAllWidgets();
        // Refused the first time, so the drop target is asked about again at the resize.
        return empty;
    });
    const Vector<int> tree100(100, 100);
    ASSERT_TRUE(tree->OnMouseDown(At(*tree, 5, 0) - tree100, CTreeWidget::LeftButton, 0, false));
    tree->OnMouseMove(At(*tree, 1, 1) - tree100, 0, false);
    ASSERT_TRUE(tree->IsDragging());
    ASSERT_EQ(asked, 1);

    empty = true;
    window->SetSize(500, 300);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window->GetWidgetList().empty());
    EXPECT_EQ(window->GetLayoutBox(), nullptr);
    EXPECT_EQ(window->GetSize(), Vector<float>(500, 300));
    window->UpdateLayout();
}

} // namespace
