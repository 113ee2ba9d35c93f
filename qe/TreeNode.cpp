#include "qe/TreeNode.h"

namespace qe {

CTreeNode::~CTreeNode() = default;

bool CTreeNode::IsSelected() const
{
    return false;
}

void CTreeNode::SetSelected(bool)
{
}

} // namespace qe
