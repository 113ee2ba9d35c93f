#pragma once

#include <boost/intrusive_ptr.hpp>

namespace zq::core {
class CSettingsGroup;
}

namespace qe {

class CBaseSceneObject;

// An empty image or clip object chosen by the element's "type"; null for any other type.
boost::intrusive_ptr<CBaseSceneObject> CreateObjectByType(const zq::core::CSettingsGroup& element);

// A scene child made from one element: "object" by its type, "group" as a group, each loaded from the
// element; null for other names and types.
boost::intrusive_ptr<CBaseSceneObject> LoadSceneChild(zq::core::CSettingsGroup* element, bool stateOnly);

} // namespace qe
