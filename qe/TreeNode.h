#pragma once

#include "engine/misc/RefCountedObj.h"

namespace qe {

// A node of the quest model (quest, level, scene, scene object), held through boost::intrusive_ptr.
// A copy starts with no holders (the reference count is not copied) and without a handle.
class CTreeNode : public zq::misc::CRefCountedObj {
public:
    CTreeNode() = default;
    CTreeNode(const CTreeNode& other);
    CTreeNode& operator=(const CTreeNode& other);
    ~CTreeNode() override;

    // Only scene objects keep a selection; other nodes are never selected.
    virtual bool IsSelected() const;
    virtual void SetSelected(bool selected);

    // The number scripts keep for the node (the editor tree's user data); made on first use, never
    // given to another node, forgotten when the node is destroyed.
    int GetHandle();

private:
    int m_Handle = 0;
};

// The live node that the handle was given to; null for 0, an unknown handle, or a destroyed node.
CTreeNode* IntToIntTreeNode(int handle);

} // namespace qe
