/*
 * Builds one scene child from a settings element. The element name chooses between an object and a
 * group. For "object", CreateObjectByType chooses the class from the "type" value. The new child
 * then loads itself.
 */
#include "qe/SceneChildFactory.h"

#include "engine/core/SettingsGroup.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/SceneGroup.h"

#include <cstring>

namespace qe {

using Name = zq::core::CSettingsGroup::Name;

boost::intrusive_ptr<CBaseSceneObject> CreateObjectByType(const zq::core::CSettingsGroup& element)
{
    const std::string& type = element.GetValue(Name("type"));
    if (type == "image")
        return new CImageObject;
    if (type == "clip")
        return new CClipObject;
    return nullptr;
}

boost::intrusive_ptr<CBaseSceneObject> LoadSceneChild(zq::core::CSettingsGroup* element, bool stateOnly)
{
    if (!element)
        return nullptr;
    boost::intrusive_ptr<CBaseSceneObject> child;
    // Names are compared exactly. A group's members are then read by the group's own Load.
    if (std::strcmp(element->GetId().c_str(), "object") == 0)
        child = CreateObjectByType(*element);
    else if (std::strcmp(element->GetId().c_str(), "group") == 0)
        child = new CSceneGroup;
    if (child)
        child->Load(element, stateOnly);
    return child;
}

} // namespace qe
