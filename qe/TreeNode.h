#pragma once

#include "engine/misc/RefCountedObj.h"

namespace qe {

// A node of the quest model (quest, level, scene, scene object), held through boost::intrusive_ptr.
// A copy starts with no holders (the reference count is not copied).
class CTreeNode : public zq::misc::CRefCountedObj {
public:
    ~CTreeNode() override;

    // Only scene objects keep a selection; other nodes are never selected.
    virtual bool IsSelected() const;
    virtual void SetSelected(bool selected);
};

} // namespace qe
