/*
 * Fills GroupStates in one pass over the group's children in order. first and firstShown are set
 * once, while inventory and cursor are overwritten, so a later duplicate id wins.
 */
#include "qe/GroupStates.h"

#include "qe/SceneGroup.h"

namespace qe {

GroupStates::GroupStates(const CSceneGroup& group)
{
    for (const auto& child : group.GetChilds()) {
        if (!first)
            first = child.get();
        if (!firstShown && !(child->GetObjectFlags() & CBaseSceneObject::ObjectFlagHidden))
            firstShown = child.get();
        if (child->GetId() == "__inv")
            inventory = child.get();
        if (child->GetId() == "__cur")
            cursor = child.get();
    }
}

} // namespace qe
