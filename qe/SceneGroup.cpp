/*
 * Implements a scene group: m_Children holds its members, and m_Holder is a link to the group that
 * holds it. Load, Clone and InsertChild run CanHold on each member before Hold sets that link, and
 * RemoveChild clears it. CanHold rejects a member that would make a cycle, a group that is held
 * twice or nesting that is too deep. Members act as states: SetCurrent and SetCurrentByNumber show
 * one member and hide the rest, and SetCurrent can fade the change with an alpha effect.
 */
#include "qe/SceneGroup.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/misc/TreeDepth.h"
#include "engine/misc/XmlElement.h"
#include "qe/AlphaEffect.h"
#include "qe/EffectsList.h"
#include "qe/SceneChildFactory.h"

#include <algorithm>

namespace qe {

using zq::misc::Vector;

namespace {

// Levels of the group's subtree, the group's own included. Every group keeps within kMaxTreeDepth, so
// this recursion does too.
int HeightOf(const CSceneGroup& group)
{
    int height = 0;
    for (const auto& child : group.GetChilds()) {
        if (const auto* member = dynamic_cast<const CSceneGroup*>(child.get()))
            height = std::max(height, HeightOf(*member));
    }
    // For example, a group G holding a group H that holds only an image gives HeightOf(H) = 1 and
    // HeightOf(G) = 2.
    return height + 1;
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
    // Members at (10,0) and (20,10) that are visible, plus a hidden one at (0,0), give (15,5).
    // When every member is hidden, the mean of all of them is used.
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
    // Members are drawn back to front with their game drawing.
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
    // The group element holds the base attributes, then each member writes itself into it.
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
    // Members are made only through CreateObjectByType, so only image and clip elements named
    // "object" become members.
    for (zq::core::CSettingsGroup* element = group->GetChildRef(Name("object"), true); element;
         element = element->GetNextSiblingRef()) {
        boost::intrusive_ptr<CBaseSceneObject> child = CreateObjectByType(*element);
        if (!child)
            continue;
        child->Load(element, stateOnly);
        // A member is loaded before the check, so a rejected one has already read its element.
        if (!CanHold(*child))
            continue;
        child->SetParentGroup(this);
        Hold(child);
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
        copy->Hold(clone);
        copy->m_Children.push_back(clone);
    }
    return copy;
}

void CSceneGroup::InsertChild(boost::intrusive_ptr<CBaseSceneObject> child, CBaseSceneObject* after)
{
    // A null child is logged and nothing changes.
    if (!child) {
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError, "group %s: no object to insert",
                                         GetIdRef().c_str());
        return;
    }
    if (!CanHold(*child))
        return;
    // The holder link is set before placing. An `after` that is null or not a member puts the
    // child at the front.
    Hold(child);
    auto at = std::find_if(m_Children.begin(), m_Children.end(), [after](const auto& c) { return c.get() == after; });
    if (after && at != m_Children.end())
        m_Children.insert(std::next(at), std::move(child));
    else
        m_Children.push_front(std::move(child));
}

void CSceneGroup::RemoveChild(CBaseSceneObject& child)
{
    const std::size_t before = m_Children.size();
    m_Children.remove_if([&child](const auto& c) { return c.get() == &child; });
    auto* group = dynamic_cast<CSceneGroup*>(&child);
    // The link is cleared only when something was actually removed, so removing a group that is
    // not a member leaves its holder as it was.
    if (group && m_Children.size() != before)
        group->m_Holder.Set(nullptr);
}

bool CSceneGroup::CanHold(const CBaseSceneObject& child) const
{
    // Only groups have members; any other object may stand in several groups.
    const auto* group = dynamic_cast<const CSceneGroup*>(&child);
    if (!group)
        return true;
    // A group inside itself would be updated and drawn without end, and never freed. A group has one
    // holder, so the groups that hold this one are its holders up to the top.
    int level = -1; // this group's, below the group at the top
    for (const CSceneGroup* up = this; up; up = up->m_Holder.Get()) {
        if (up == group) {
            zq::diag::CLog::Instance().Print("quest", zq::diag::LogError,
                                             "group %s: %s holds the group and cannot become its member",
                                             GetIdRef().c_str(), group->GetIdRef().c_str());
            return false;
        }
        ++level;
    }
    // A group held twice would be walked once for each path to it, twice as often at each level.
    if (const CSceneGroup* holder = group->m_Holder.Get()) {
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError, "group %s: %s is a member of group %s already",
                                         GetIdRef().c_str(), group->GetIdRef().c_str(), holder->GetIdRef().c_str());
        return false;
    }
    if (level + HeightOf(*group) > zq::misc::kMaxTreeDepth) {
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError,
                                         "group %s: %s would make the groups nest deeper than %d levels",
                                         GetIdRef().c_str(), group->GetIdRef().c_str(), zq::misc::kMaxTreeDepth);
        return false;
    }
    return true;
}

void CSceneGroup::Hold(const boost::intrusive_ptr<CBaseSceneObject>& child)
{
    if (auto* group = dynamic_cast<CSceneGroup*>(child.get()))
        group->m_Holder.Set(this);
}

CBaseSceneObject* CSceneGroup::GetStateById(const std::string& id)
{
    // Front to back, so the first member with the id is returned.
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
    // Numbers start at 1. For example, n = 2 with three members shows the second and hides the
    // others. An n outside 1..size hides every member.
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
    // A duration of 0.01 or less changes the flags without an effect.
    const bool fade = duration > 0.01f;
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        const boost::intrusive_ptr<CBaseSceneObject>& child = *it;
        const bool hidden = child->ReadObjectFlag(ObjectFlagHidden);
        const bool current = child->GetIdRef() == id;
        // A state that changes fades: in when it becomes current, out when it stops being current.
        if (fade && hidden == current) {
            CEffectsList::Instance().AddEffect(new CAlphaEffect(child, current, hold, duration, timer));
            // Only the first fading member, walking from the back, gets `hold`. For example, with
            // A visible and B hidden, SetCurrent("B", true, 0.5) fades B in with hold, then fades
            // A out without it. Both flags change at once.
            hold = false;
        }
        if (current)
            child->ClearObjectFlag(ObjectFlagHidden);
        else
            child->RaiseObjectFlag(ObjectFlagHidden);
    }
}

} // namespace qe
