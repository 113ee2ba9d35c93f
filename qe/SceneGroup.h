#pragma once

#include "qe/BaseSceneObject.h"

namespace qe {

// A group of scene objects (alternative states of one thing). So far only what its members ask of
// it: its flags and its kind.
class CSceneGroup : public CBaseSceneObject {
public:
    CSceneGroup() = default;
    CSceneGroup(const CSceneGroup&) = default;
    ~CSceneGroup() override;

    int GetType() const override;
    CBaseSceneObject* Clone() override;
};

} // namespace qe
