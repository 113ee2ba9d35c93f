#include "qe/BaseEffect.h"

namespace qe {

CBaseEffect::~CBaseEffect() = default;

bool CBaseEffect::Update()
{
    return false;
}

bool CBaseEffect::IsTarget(const CBaseSceneObject*) const
{
    return false;
}

void CBaseEffect::End()
{
}

} // namespace qe
