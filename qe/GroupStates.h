#pragma once

namespace qe {

class CBaseSceneObject;
class CSceneGroup;

// The states of a group that the inventory box and the game cursor choose their look from: the
// first child, the first one not hidden, and the last ones with the reserved ids "__inv" and "__cur".
struct GroupStates {
    CBaseSceneObject* first = nullptr;
    CBaseSceneObject* firstShown = nullptr;
    CBaseSceneObject* inventory = nullptr;
    CBaseSceneObject* cursor = nullptr;

    explicit GroupStates(const CSceneGroup& group);
};

} // namespace qe
