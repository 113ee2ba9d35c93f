/*
 * Base effect defaults: finishes at once, has no target and ends with nothing to undo.
 */
#include "qe/BaseEffect.h"

namespace qe {

CBaseEffect::~CBaseEffect() = default;

bool CBaseEffect::Update()
{
    return false;
}

const CBaseSceneObject* CBaseEffect::GetTarget() const
{
    return nullptr;
}

void CBaseEffect::End()
{
}

} // namespace qe
