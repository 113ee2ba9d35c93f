/*
 * Adds a sound name to the base scene object's saved and loaded fields, and hit-tests against the
 * quadrilateral from GetPoly. Save and Load call the base first and touch the sound only when
 * stateOnly is false, so a state-only load keeps the current sound.
 */
#include "qe/SceneObject.h"

#include "engine/core/SettingsGroup.h"
#include "engine/misc/XmlElement.h"

namespace qe {

CSceneObject::~CSceneObject() = default;

bool CSceneObject::IsContains(zq::misc::Vector<float> point)
{
    return GetPoly().IsContains(point);
}

void CSceneObject::Save(zq::misc::CXmlElement& element, bool stateOnly)
{
    CBaseSceneObject::Save(element, stateOnly);
    if (!stateOnly)
        element.AttrEscaped("sound", GetSound());
}

void CSceneObject::Load(zq::core::CSettingsGroup* group, bool stateOnly)
{
    // A null group loads nothing, not even the base fields.
    if (!group)
        return;
    CBaseSceneObject::Load(group, stateOnly);
    if (!stateOnly)
        SetSound(group->GetValue(zq::core::CSettingsGroup::Name("sound")));
}

CBaseSceneObject* CSceneObject::Clone()
{
    return nullptr;
}

std::string CSceneObject::GetSound() const
{
    return m_Sound;
}

void CSceneObject::SetSound(std::string sound)
{
    m_Sound = std::move(sound);
}

} // namespace qe
