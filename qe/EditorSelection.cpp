/*
 * Copies each tree node's selected flag one way between the node and its quest object: one walker
 * goes through every descendant, the other only through direct children that are groups.
 */
#include "qe/EditorSelection.h"

#include "qe/BaseSceneObject.h"
#include "qe/TreeNode.h"

namespace qe {

namespace {

using CNode = zq::gui::CTreeWidget::CNode;

void Sinc(CNode& child, CTreeNode& object, bool toTree)
{
    // With toTree true the flag is raised or cleared, so the node always ends up matching the
    // object exactly.
    if (!toTree)
        object.SetSelected(child.ReadFlag(CNode::FlagSelected));
    else if (object.IsSelected())
        child.RaiseFlag(CNode::FlagSelected);
    else
        child.ClearFlag(CNode::FlagSelected);
}

} // namespace

void SincSelection(CNode* node, bool toTree)
{
    if (!node)
        return;
    for (CNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (CTreeNode* object = IntToIntTreeNode(child->GetUserData()))
            Sinc(*child, *object, toTree);
        SincSelection(child, toTree);
    }
}

void SincGroupSelection(CNode* node, bool toTree)
{
    if (!node)
        return;
    for (CNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        // The dynamic_cast drops quest nodes that are not scene objects before the type is
        // checked.
        auto* object = dynamic_cast<CBaseSceneObject*>(IntToIntTreeNode(child->GetUserData()));
        if (object && object->GetType() == CBaseSceneObject::GroupType)
            Sinc(*child, *object, toTree);
    }
}

} // namespace qe
