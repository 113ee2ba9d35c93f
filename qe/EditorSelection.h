#pragma once

#include "engine/gui/TreeWidget.h"

namespace qe {

// The quest editor shows the quest model in a tree widget whose nodes carry, as user data, the
// handle of the quest node they show (CTreeNode::GetHandle). These keep the tree's selection and the
// scene objects' selection flags in step. A user data that is no live node's handle (0, a stale or
// made-up number) is skipped: scripts set it, so it is never taken as an address.

// For every child of node, first to last, with a live quest node: toTree false copies the child's
// selection to the object, true copies the object's selection to the child; then the same for the
// child's own children, whether or not it had an object. Nothing for null.
void SincSelection(zq::gui::CTreeWidget::CNode* node, bool toTree);
// The same for the direct children whose object is a group of states, without going deeper.
void SincGroupSelection(zq::gui::CTreeWidget::CNode* node, bool toTree);

} // namespace qe
