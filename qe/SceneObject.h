#pragma once

#include "qe/BaseSceneObject.h"

#include <string>

namespace qe {

// A scene object with a sound name for scripts and the quadrilateral hit test; the base of image,
// clip and area objects.
class CSceneObject : public CBaseSceneObject {
public:
    CSceneObject() = default;
    CSceneObject(const CSceneObject&) = default;
    ~CSceneObject() override;

    // Points on an edge are outside, so an object of size (0, 0) contains nothing.
    bool IsContains(zq::misc::Vector<float> point) override;
    void Save(zq::misc::CXmlElement& element, bool stateOnly) override;
    void Load(zq::core::CSettingsGroup* group, bool stateOnly) override;
    // A plain scene object is never copied.
    CBaseSceneObject* Clone() override;

    virtual std::string GetSound() const;
    virtual void SetSound(std::string sound);

private:
    std::string m_Sound;
};

} // namespace qe
