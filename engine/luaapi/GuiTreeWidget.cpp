/*
 * Binds the tree widget and its node class to Lua. TreeOps and NodeOps adapt engine calls for
 * scripts. They build an event handler from a named Lua host and function, add a parentless form
 * of AddNode, make FindNodeByPos return the node instead of writing it through a pointer, and copy
 * the selection into a vector of node Ptrs. DeclareTreeWidgetClasses puts the tree class and its
 * PtrT in the gui namespace. The node class, its PtrT and the selection vector go in a nested
 * namespace named CTreeWidget.
 */
#include "engine/luaapi/GuiDeclarations.h"

#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/gui/TreeWidget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/LuaTreeEventHandler.h"
#include "engine/luaapi/StdVector.h"

#include <string>
#include <vector>

namespace zq::lua {

namespace {

using namespace mluabind;
using graphics::CImage;
using gui::CTreeWidget;
using gui::CWidget;
using CNode = CTreeWidget::CNode;
// The script's selection holds its nodes: a node removed from the tree (or the tree cleared) while
// a script keeps the vector stays alive, detached.
using SelectedNodes = std::vector<CNode::Ptr>;

struct TreeOps {
    // The handler finds its host again by name at each event, so only the host registered under its
    // name can be given; another host's handler would call whichever host has that name.
    static void SetEventHandler(CTreeWidget* tree, CLua& host, const char* name)
    {
        // A null name is reported through the host, and the call returns without touching the
        // tree.
        if (!name) {
            host.ReportError("SetEventHandler: no function name, the tree keeps its handler.");
            return;
        }
        // CLua::GetLua maps the host's id back to a host object. Any result other than this
        // object, including none, is refused.
        if (CLua::GetLua(host.GetId()) != &host) {
            host.ReportError("SetEventHandler: the Lua host '%s' is not the one registered under its name, the "
                             "tree keeps its handler.",
                             host.GetId().c_str());
            return;
        }
        tree->SetEventHandler(LuaTreeEventHandler(host.GetId(), name));
    }
    static CNode* AddNode(CTreeWidget* tree, const CImage& icon, const std::wstring& text, CNode* parent, int userType,
                          int userData)
    {
        // Forwards every argument unchanged and returns the node the tree made, as a raw pointer.
        return tree->AddNode(icon, text, parent, userType, userData);
    }
    // AddNode with a null parent. It is bound under the same name as the five-argument form, so
    // the number of arguments chooses.
    static CNode* AddTopNode(CTreeWidget* tree, const CImage& icon, const std::wstring& text, int userType,
                             int userData)
    {
        return tree->AddNode(icon, text, nullptr, userType, userData);
    }
    // A script cannot pass a pointer variable to be written: the node slot is ignored and the node
    // found (nil for none) is the result; the rectangle is filled as in the engine.
    static CNode* FindNodeByPos(CTreeWidget* tree, const misc::Vector<float>& point, CNode*,
                                misc::Rect<float>& rowRect)
    {
        // Starts null, so the result is nil whenever the tree leaves the node unset.
        CNode* node = nullptr;
        tree->FindNodeByPos(point, node, rowRect);
        return node;
    }
    static CNode* FindNodeByUserData(CTreeWidget* tree, int value) { return tree->FindNodeByUserData(value); }
    // The vector is replaced, not appended to: a second call leaves only the current selection.
    // Each raw node is wrapped in a Ptr.
    static void GetSelectedNodes(CTreeWidget* tree, SelectedNodes& out)
    {
        std::vector<CNode*> nodes;
        tree->GetSelectedNodes(nodes);
        out.assign(nodes.begin(), nodes.end());
    }
};

// Adapters that carry user data and flag bits as int.
struct NodeOps {
    static void SetUserData(CNode* node, int value) { node->SetUserData(value); }
    static int GetUserData(const CNode* node) { return node->GetUserData(); }
    static void RaiseFlag(CNode* node, int bits) { node->RaiseFlag(bits); }
    static bool ReadFlag(const CNode* node, int bits) { return node->ReadFlag(bits); }
    static void ClearFlag(CNode* node, int bits) { node->ClearFlag(bits); }
};

// Nodes are made by the tree only: the class has no constructor.
CCl<CNode>& RegisterNode()
{
    using N = CNode;
    // GetIcon, GetParent, GetFirstChild and both sibling getters are each bound twice, once for
    // the non-const and once for the const overload.
    return MakeCCl<CNode>("CNode")
        .Constant("FlagSelected", N::FlagSelected)
        .Constant("FlagExpanded", N::FlagExpanded)
        .Constant("FlagGroup", N::FlagGroup)
        .Method("GetIcon", static_cast<CImage& (N::*)()>(&N::GetIcon))
        .Method("GetIcon", static_cast<const CImage& (N::*)() const>(&N::GetIcon))
        .Method("SetText", &N::SetText)
        .Method("GetText", &N::GetText)
        .Method("SetUserData", &NodeOps::SetUserData)
        .Method("GetUserData", &NodeOps::GetUserData)
        .Method("SetUserType", &N::SetUserType)
        .Method("GetUserType", &N::GetUserType)
        .Method("SetColor", &N::SetColor)
        .Method("GetColor", &N::GetColor)
        .Method("GetParent", static_cast<N* (N::*)()>(&N::GetParent))
        .Method("GetParent", static_cast<const N* (N::*)() const>(&N::GetParent))
        .Method("GetFirstChild", static_cast<N* (N::*)()>(&N::GetFirstChild))
        .Method("GetFirstChild", static_cast<const N* (N::*)() const>(&N::GetFirstChild))
        .Method("GetNextSibling", static_cast<N* (N::*)()>(&N::GetNextSibling))
        .Method("GetNextSibling", static_cast<const N* (N::*)() const>(&N::GetNextSibling))
        .Method("GetPrevSibling", static_cast<N* (N::*)()>(&N::GetPrevSibling))
        .Method("GetPrevSibling", static_cast<const N* (N::*)() const>(&N::GetPrevSibling))
        .Method("RaiseFlag", &NodeOps::RaiseFlag)
        .Method("ReadFlag", &NodeOps::ReadFlag)
        .Method("ClearFlag", &NodeOps::ClearFlag);
}

// Default constructor only. AddNode is bound in a five-argument form with a parent and a
// four-argument form without one. GetFirstNode is bound for both its non-const and its const
// overload.
CCl<CTreeWidget>& RegisterTree()
{
    using T = CTreeWidget;
    return MakeCCl<CTreeWidget>("CTreeWidget")
        .Base<CWidget>()
        .Constructor<>()
        .Constant("EventNodeAdded", T::EventNodeAdded)
        .Constant("EventNodeMoved", T::EventNodeMoved)
        .Constant("EventNodeRemoved", T::EventNodeRemoved)
        .Constant("EventCheckNodeParent", T::EventCheckNodeParent)
        .Constant("EventIconClicked", T::EventIconClicked)
        .Constant("EventTextDoubleClick", T::EventTextDoubleClick)
        .Constant("EventOnNodeSelection", T::EventOnNodeSelection)
        .Method("SetEventHandler", &TreeOps::SetEventHandler)
        .Method("AddNode", &TreeOps::AddNode)
        .Method("AddNode", &TreeOps::AddTopNode)
        .Method("MoveNode", &T::MoveNode)
        .Method("RemoveNode", &T::RemoveNode)
        .Method("UpdateNodes", &T::UpdateNodes)
        .Method("Clear", &T::Clear)
        .Method("ScrollToNode", &T::ScrollToNode)
        .Method("FindNodeByPos", &TreeOps::FindNodeByPos)
        .Method("FindNodeByUserData", &TreeOps::FindNodeByUserData)
        .Method("GetFirstNode", static_cast<CNode* (T::*)()>(&T::GetFirstNode))
        .Method("GetFirstNode", static_cast<const CNode* (T::*)() const>(&T::GetFirstNode))
        .Method("GetSelectedNodes", &TreeOps::GetSelectedNodes)
        .Method("ClearSelection", &T::ClearSelection)
        .Method("SetScrollValue", &T::SetScrollValue)
        .Method("GetScrollValue", &T::GetScrollValue);
}

} // namespace

void DeclareTreeWidgetClasses(NamespaceDeclaration* gui)
{
    // The tree's own table also holds the node class and the selection vector.
    NamespaceDeclaration* nested = MakeNamespaceDeclaration("CTreeWidget");
    // The node class is followed by its PtrT class in the nested namespace.
    nested->AddClass(RegisterNode()).AddClass(RegisterPtrTClass<CNode>("CNodePtrT"));
    // The selection vector type that GetSelectedNodes fills, registered under the name
    // SelectedNodesT.
    RegisterStdVector<SelectedNodes>(nested, "SelectedNodesT");
    // The tree class and its PtrT are added before the nested namespace, all on the gui namespace.
    gui->AddClass(RegisterTree()).AddClass(RegisterPtrTClass<CTreeWidget>("CTreeWidgetPtrT")).AddNamespace(nested);
}

} // namespace zq::lua
