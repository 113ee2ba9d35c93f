/*
 * Saves and loads the geometry of a positioned object on top of what CSceneObject saves. With
 * stateOnly, only the base part is written or read, so loading a state never moves, turns or
 * resizes an object. Position and size are written as two numbers joined by a space.
 */
#include "qe/Object.h"

#include "engine/core/SettingsGroup.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlValueText.h"

#include <string>

namespace qe {

using zq::misc::Vector;

namespace {

std::string VectorText(const Vector<float>& v)
{
    // Gives x's text, one space, then y's text.
    return std::string(zq::misc::FloatToText(v.x).c_str()) + " " + zq::misc::FloatToText(v.y).c_str();
}

} // namespace

CObject::~CObject() = default;

Vector<float> CObject::GetSize() const
{
    return m_Size;
}

void CObject::SetSize(Vector<float> size)
{
    m_Size = size;
}

zq::graphics::Color CObject::GetColor() const
{
    return m_Color;
}

void CObject::SetColor(zq::graphics::Color color)
{
    m_Color = color;
}

void CObject::SetPos(Vector<float> pos)
{
    m_Position = pos;
}

void CObject::Save(zq::misc::CXmlElement& element, bool stateOnly)
{
    CSceneObject::Save(element, stateOnly);
    if (stateOnly)
        return;
    element.Attr("offset", VectorText(GetPos()).c_str());
    element.Attr("angle", GetAngle());
    element.Attr("size", VectorText(GetSize()).c_str());
}

void CObject::Load(zq::core::CSettingsGroup* group, bool stateOnly)
{
    // A null group leaves the object untouched, base part included.
    if (!group)
        return;
    CSceneObject::Load(group, stateOnly);
    if (stateOnly)
        return;
    using Name = zq::core::CSettingsGroup::Name;
    // The fields directly: the setters of the concrete kinds may do more.
    group->ReadValue(Name("offset"), m_Position);
    group->ReadValue(Name("angle"), m_Angle);
    group->ReadValue(Name("size"), m_Size);
}

} // namespace qe
