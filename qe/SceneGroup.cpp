#include "qe/SceneGroup.h"

namespace qe {

CSceneGroup::~CSceneGroup() = default;

int CSceneGroup::GetType() const
{
    return GroupType;
}

CBaseSceneObject* CSceneGroup::Clone()
{
    return new CSceneGroup(*this);
}

} // namespace qe
