#pragma once

#include "qe/TreeNode.h"

namespace qe {

// A back link in the quest model (a scene's level, an object's group): the link holds no reference,
// since the node linked to owns the node that links to it. It keeps the node's handle rather than
// its address, so once the node is destroyed the link reads as null instead of freed memory. Scripts
// set links freely, to nodes that nothing else keeps.
template <class T>
class CTreeNodeLink {
public:
    CTreeNodeLink() = default;

    T* Get() const { return m_Handle != 0 ? static_cast<T*>(IntToIntTreeNode(m_Handle)) : nullptr; }
    void Set(T* node) { m_Handle = node ? node->GetHandle() : 0; }

private:
    int m_Handle = 0;
};

} // namespace qe
