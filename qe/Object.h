#pragma once

#include "qe/SceneObject.h"

namespace qe {

// A positioned scene object: position (its centre), angle, drawn size, colour, and the natural size
// of its content that the drawn size is compared to.
class CObject : public CSceneObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    ~CObject() override;

    zq::misc::Vector<float> GetSize() const override;
    void SetSize(zq::misc::Vector<float> size) override;
    zq::graphics::Color GetColor() const override;
    void SetColor(zq::graphics::Color color) override;
    void SetPos(zq::misc::Vector<float> pos) override;
    void Save(zq::misc::CXmlElement& element, bool stateOnly) override;
    void Load(zq::core::CSettingsGroup* group, bool stateOnly) override;

protected:
    zq::misc::Vector<float> m_NaturalSize;
    zq::misc::Vector<float> m_Position;
    float m_Angle = 0.0f;
    zq::misc::Vector<float> m_Size;
    zq::graphics::Color m_Color;
};

} // namespace qe
