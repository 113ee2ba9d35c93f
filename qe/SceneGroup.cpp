#include "qe/SceneGroup.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/misc/XmlElement.h"
#include "qe/AlphaEffect.h"
#include "qe/EffectsList.h"
#include "qe/SceneChildFactory.h"

#include <algorithm>

namespace qe {

using zq::misc::Vector;

namespace {

// Whether target is the object or, when the object is a group, one of its members at any depth.
bool HoldsOrIs(const CBaseSceneObject& object, const CBaseSceneObject* target)
{
    if (&object == target)
        return true;
    const auto* group = dynamic_cast<const CSceneGroup*>(&object);
    if (!group)
        return false;
    return std::any_of(group->GetChilds().begin(), group->GetChilds().end(),
                       [target](const auto& child) { return HoldsOrIs(*child, target); });
}

} // namespace

CSceneGroup::CSceneGroup(const CSceneGroup& other) : CBaseSceneObject(other)
{
}

CSceneGroup::~CSceneGroup() = default;

Vector<float> CSceneGroup::GetPos() const
{
    Vector<float> visible(0.0f, 0.0f);
    Vector<float> all(0.0f, 0.0f);
    int visibleCount = 0;
    for (const auto& child : m_Children) {
        const Vector<float> p = child->GetPos();
        all += p;
        if (!child->ReadObjectFlag(ObjectFlagHidden)) {
            visible += p;
            ++visibleCount;
        }
    }
    if (visibleCount > 0)
        return visible / static_cast<float>(visibleCount);
    // A group without members stands at the origin rather than at a division by zero.
    if (m_Children.empty())
        return all;
    return all / static_cast<float>(m_Children.size());
}

void CSceneGroup::Update()
{
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
        (*it)->Update();
}

void CSceneGroup::DrawTransformed(zq::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        const CBaseSceneObject& child = **it;
        // A hidden state stays drawn while a fade runs on it.
        if (!child.ReadObjectFlag(ObjectFlagHidden) || child.GetAlphaFactor() > -1.0f)
            child.DrawGame(renderer);
    }
}

int CSceneGroup::GetType() const
{
    return GroupType;
}

void CSceneGroup::Save(zq::misc::CXmlElement& parent, bool stateOnly)
{
    zq::misc::CXmlElement element(parent, "group");
    CBaseSceneObject::Save(element, stateOnly);
    for (const auto& child : m_Children)
        child->Save(element, stateOnly);
}

void CSceneGroup::Load(zq::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    CBaseSceneObject::Load(group, stateOnly);
    using Name = zq::core::CSettingsGroup::Name;
    for (zq::core::CSettingsGroup* element = group->GetChildRef(Name("object"), true); element;
         element = element->GetNextSiblingRef()) {
        boost::intrusive_ptr<CBaseSceneObject> child = CreateObjectByType(*element);
        if (!child)
            continue;
        child->Load(element, stateOnly);
        child->SetParentGroup(this);
        m_Children.push_back(child);
    }
}

CBaseSceneObject* CSceneGroup::Clone()
{
    auto* copy = new CSceneGroup(*this);
    for (const auto& child : m_Children) {
        boost::intrusive_ptr<CBaseSceneObject> clone(child->Clone());
        if (!clone)
            continue;
        clone->SetParentGroup(copy);
        copy->m_Children.push_back(clone);
    }
    return copy;
}

void CSceneGroup::InsertChild(boost::intrusive_ptr<CBaseSceneObject> child, CBaseSceneObject* after)
{
    if (!child) {
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError, "group %s: no object to insert",
                                         GetIdRef().c_str());
        return;
    }
    // A group inside itself would be updated and drawn without end, and never freed.
    if (HoldsOrIs(*child, this)) {
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError,
                                         "group %s: %s holds the group and cannot become its member",
                                         GetIdRef().c_str(), child->GetIdRef().c_str());
        return;
    }
    auto at = std::find_if(m_Children.begin(), m_Children.end(), [after](const auto& c) { return c.get() == after; });
    if (after && at != m_Children.end())
        m_Children.insert(std::next(at), std::move(child));
    else
        m_Children.push_front(std::move(child));
}

void CSceneGroup::RemoveChild(CBaseSceneObject& child)
{
    m_Children.remove_if([&child](const auto& c) { return c.get() == &child; });
}

CBaseSceneObject* CSceneGroup::GetStateById(const std::string& id)
{
    for (const auto& child : m_Children) {
        if (child->GetIdRef() == id)
            return child.get();
    }
    return nullptr;
}

bool CSceneGroup::FindState(const std::string& id)
{
    return GetStateById(id) != nullptr;
}

bool CSceneGroup::IsCurrent(const std::string& id)
{
    for (const auto& child : m_Children) {
        if (!child->ReadObjectFlag(ObjectFlagHidden) && child->GetIdRef() == id)
            return true;
    }
    return false;
}

std::string CSceneGroup::GetFirstVisibleState()
{
    for (const auto& child : m_Children) {
        if (!child->ReadObjectFlag(ObjectFlagHidden))
            return child->GetId();
    }
    return std::string();
}

void CSceneGroup::SetCurrentByNumber(int n)
{
    int number = 1;
    for (const auto& child : m_Children) {
        if (number == n)
            child->ClearObjectFlag(ObjectFlagHidden);
        else
            child->RaiseObjectFlag(ObjectFlagHidden);
        ++number;
    }
}

void CSceneGroup::SetCurrent(const std::string& id, bool hold, float duration, zq::core::CGroupTimer* timer)
{
    const bool fade = duration > 0.01f;
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        const boost::intrusive_ptr<CBaseSceneObject>& child = *it;
        const bool hidden = child->ReadObjectFlag(ObjectFlagHidden);
        const bool current = child->GetIdRef() == id;
        // A state that changes fades: in when it becomes current, out when it stops being current.
        if (fade && hidden == current) {
            CEffectsList::Instance().AddEffect(new CAlphaEffect(child, current, hold, duration, timer));
            hold = false;
        }
        if (current)
            child->ClearObjectFlag(ObjectFlagHidden);
        else
            child->RaiseObjectFlag(ObjectFlagHidden);
    }
}

} // namespace qe
