/*
 * Holds a quest level: its scenes, two scripts, two sounds and the object under the mouse. A full
 * load builds scenes; a state-only load puts flags, hints and colours back into the existing
 * scenes by id and logs what it cannot match. Save writes the matching form. Focus changes run the
 * leave and enter scripts through an externally set runner, then inform the Lua cursor widget and
 * the cursor hint. Removing scenes or objects drops the focus if it goes with them. Destruction
 * ends the effects aimed at this level's objects.
 */
#include "qe/Level.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Color.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/misc/XmlElement.h"
#include "qe/BaseSceneObject.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/SceneGroup.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace qe {

using Name = zq::core::CSettingsGroup::Name;

namespace {

// Shared by every level; while it is null, no object enter or leave scripts run.
CLevel::ObjectScriptRunner g_ObjectScriptRunner = nullptr;

zq::lua::CLua* LevelLua()
{
    return zq::lua::CLua::GetLua("qe_level");
}

bool IsIndex(int index)
{
    // Index getters return an empty string outside 0 and 1, and setters ignore such indices.
    return index == 0 || index == 1;
}

// The hint an object shows: its own, else its group's.
std::string HintOf(const CBaseSceneObject& object)
{
    std::string hint = object.GetHint();
    if (hint.empty() && object.GetParentGroup())
        hint = object.GetParentGroup()->GetHint();
    return hint;
}

template <typename F>
void ForEachObject(const CScene& scene, F f)
{
    // Visits top-level objects, the direct members of groups, then areas. Members of groups nested
    // deeper are not reached.
    for (const auto& object : scene.GetObjects()) {
        f(object.get());
        if (object->GetType() == CBaseSceneObject::GroupType) {
            for (const auto& member : static_cast<const CSceneGroup&>(*object).GetChilds())
                f(member.get());
        }
    }
    for (const auto& area : scene.GetAreas())
        f(area.get());
}

} // namespace

// The previous runner is returned so a caller can put it back.
CLevel::ObjectScriptRunner CLevel::SetObjectScriptRunner(ObjectScriptRunner runner)
{
    const ObjectScriptRunner previous = g_ObjectScriptRunner;
    g_ObjectScriptRunner = runner;
    return previous;
}

// The copy starts with no scenes; Clone fills it with clones parented to the copy.
CLevel::CLevel(const CLevel& other)
    : CTreeNode(other),
      m_Id(other.m_Id),
      m_Sounds{other.m_Sounds[0], other.m_Sounds[1]},
      m_Scripts{other.m_Scripts[0], other.m_Scripts[1]},
      m_FocusedObject(other.m_FocusedObject),
      m_ShowChildSceneAreas(other.m_ShowChildSceneAreas)
{
}

CLevel::~CLevel()
{
    // Only this level's objects: a clone or another level going away must not stop the fades of the
    // level being played.
    if (!CEffectsList::HasInstance())
        return;
    std::set<const CBaseSceneObject*> own;
    for (const auto& scene : m_Scenes)
        ForEachObject(*scene, [&own](const CBaseSceneObject* o) { own.insert(o); });
    if (own.empty())
        return;
    CEffectsList::Instance().ClearTargets(
        [&own](const CBaseEffect& effect) { return effect.GetTarget() && own.count(effect.GetTarget()) != 0; });
}

void CLevel::RemoveScene(CScene& scene)
{
    // The extra reference keeps the scene alive through remove_if, since the list may hold its
    // last reference while the lambda still compares against &scene.
    const boost::intrusive_ptr<CScene> keep(&scene);
    m_Scenes.remove_if([&scene](const auto& s) { return s.get() == &scene; });
    // The focus goes if the focused object is no longer found in the remaining scenes.
    if (m_FocusedObject && !IsObjectOfScenes(m_FocusedObject.get()))
        DropFocus();
}

void CLevel::InsertScene(boost::intrusive_ptr<CScene> scene, CScene* after)
{
    if (!scene)
        return;
    scene->SetParentLevel(this);
    auto at = std::find_if(m_Scenes.begin(), m_Scenes.end(), [after](const auto& s) { return s.get() == after; });
    // With list [A, B], inserting C after A gives [A, C, B]. A null or unknown after gives [C, A,
    // B].
    if (after && at != m_Scenes.end())
        m_Scenes.insert(std::next(at), std::move(scene));
    else
        m_Scenes.push_front(std::move(scene));
}

std::string CLevel::GetSound(int index) const
{
    return IsIndex(index) ? m_Sounds[index] : std::string();
}

void CLevel::SetSound(std::string sound, int index)
{
    if (IsIndex(index))
        m_Sounds[index] = std::move(sound);
}

std::string CLevel::GetLuaScript(int index) const
{
    return IsIndex(index) ? m_Scripts[index] : std::string();
}

void CLevel::SetLuaScript(std::string script, int index)
{
    if (IsIndex(index))
        m_Scripts[index] = std::move(script);
}

CScene* CLevel::GetSceneById(const std::string& id)
{
    for (const auto& scene : m_Scenes) {
        // The first scene with the id wins.
        if (scene->GetIdRef() == id)
            return scene.get();
    }
    return nullptr;
}

CLevel* CLevel::Clone()
{
    auto* copy = new CLevel(*this);
    // Each scene is cloned and re-parented, so the copy's scenes point at the copy and not at this
    // level.
    for (const auto& scene : m_Scenes) {
        boost::intrusive_ptr<CScene> clone(scene->Clone());
        clone->SetParentLevel(copy);
        copy->m_Scenes.push_back(clone);
    }
    return copy;
}

void CLevel::UpdateLinks()
{
    // Re-points every scene at this level, for after the level has been copied or moved.
    for (const auto& scene : m_Scenes)
        scene->SetParentLevel(this);
}

void CLevel::ClearObjectsList()
{
    // The focused object left with the scenes, so the focus and hint are dropped.
    m_Scenes.clear();
    if (m_FocusedObject)
        DropFocus();
}

void CLevel::RunScriptAsBoxTake(const std::string& script)
{
    if (script.empty())
        return;
    zq::lua::CLua* lua = LevelLua();
    if (!lua)
        return;
    // The script becomes the body of quest.on_box_take, which is redefined on every run and then
    // called.
    lua->Run("function quest.on_box_take()\n" + script + "\nend");
    mluabind::CallLuaFunction<void>(*lua, "quest.on_box_take");
}

void CLevel::RunLevelScript()
{
    // s1 in the saved form.
    RunScriptAsBoxTake(m_Scripts[ScriptLevel]);
}

void CLevel::RunStartLevelScript()
{
    // s2 in the saved form.
    RunScriptAsBoxTake(m_Scripts[ScriptStart]);
}

CBaseSceneObject* CLevel::FindObjectById(const std::string& id, bool searchGroups, bool includeRemoved)
{
    for (const auto& scene : m_Scenes) {
        for (const auto& object : scene->GetObjects()) {
            // Removed top-level objects are skipped unless asked for; areas are found whatever
            // their flags.
            if (!includeRemoved && object->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
                continue;
            if (object->GetIdRef() == id)
                return object.get();
            // A group's states are searched right after the group itself, so an earlier match in
            // scene order wins.
            if (searchGroups && object->GetType() == CBaseSceneObject::GroupType) {
                if (CBaseSceneObject* member = static_cast<CSceneGroup&>(*object).GetStateById(id))
                    return member;
            }
        }
        for (const auto& area : scene->GetAreas()) {
            if (area->GetIdRef() == id)
                return area.get();
        }
    }
    return nullptr;
}

void CLevel::RemoveObject(const std::string& id)
{
    CScene* found = nullptr;
    CBaseSceneObject* object = nullptr;
    // There is no break, so the last top-level object with the id across all scenes is the one
    // removed. Group states and areas are not searched.
    for (const auto& scene : m_Scenes) {
        for (const auto& o : scene->GetObjects()) {
            if (o->GetIdRef() == id) {
                found = scene.get();
                object = o.get();
            }
        }
    }
    if (!found)
        return;
    // The focus is dropped while the object is still alive.
    OnObjectRemoved(*object);
    found->RemoveObject(*object);
    found->UpdateTotalChildList();
}

void CLevel::UpdateFocusedObject(CBaseSceneObject* object)
{
    // Refocusing the same object runs no scripts and leaves the hint alone.
    if (object == m_FocusedObject.get())
        return;
    // Both are held here: the scripts run below may take either out of the level, or move the focus.
    const boost::intrusive_ptr<CBaseSceneObject> previous = m_FocusedObject;
    const boost::intrusive_ptr<CBaseSceneObject> next(object);
    m_FocusedObject = next;
    // Leave always runs before enter. Enter runs only if the leave script did not move the focus.
    if (previous && g_ObjectScriptRunner)
        g_ObjectScriptRunner(previous.get(), CBaseSceneObject::ScriptMouseLeave);
    if (next && g_ObjectScriptRunner && m_FocusedObject == next)
        g_ObjectScriptRunner(next.get(), CBaseSceneObject::ScriptMouseEnter);
    // A script removed the object (which dropped the focus) or focused another: that stands.
    if (m_FocusedObject != next)
        return;
    zq::lua::CLua* lua = LevelLua();
    if (next) {
        if (lua) {
            // For a group member, the widget is given the group's id.
            const CBaseSceneObject* named = next->GetParentGroup() ? next->GetParentGroup() : next.get();
            const std::string id = named->GetId();
            mluabind::CallLuaFunction<void>(*lua, "cursor_lua_widget.SetGameCursor", id.c_str());
        }
    } else if (previous && lua) {
        // Only a move from an object to nothing drops the cursor widget's look.
        mluabind::CallLuaFunction<void>(*lua, "cursor_lua_widget.DropGameCursor");
    }
    // Checked again because the Lua widget calls above may also move the focus.
    if (m_FocusedObject != next)
        return;
    if (next)
        CCursor::Instance().SetHintText(HintOf(*next), true);
    else
        CCursor::Instance().SetHintText("", false);
}

void CLevel::UpdateHint(CBaseSceneObject* object)
{
    // Refreshes the hint only for the focused object, for example after its hint was changed.
    if (object && object == m_FocusedObject.get())
        CCursor::Instance().SetHintText(HintOf(*object), false);
}

void CLevel::OnObjectRemoved(const CBaseSceneObject& object)
{
    if (!m_FocusedObject)
        return;
    // The focus is also dropped when the removed object is the group that contains the focused
    // state.
    if (m_FocusedObject.get() == &object || m_FocusedObject->GetParentGroup() == &object)
        DropFocus();
}

void CLevel::DropFocus()
{
    m_FocusedObject = nullptr;
    CCursor::Instance().SetHintText("", false);
}

bool CLevel::IsObjectOfScenes(const CBaseSceneObject* object) const
{
    bool found = false;
    for (const auto& scene : m_Scenes)
        ForEachObject(*scene, [&found, object](const CBaseSceneObject* o) { found = found || o == object; });
    return found;
}

bool CLevel::Load(zq::core::CSettingsGroup* element, bool stateOnly)
{
    if (!element)
        return false;
    // A state goes to the live level's own elements: read as new scenes it would hold every scene
    // twice, the second time with nothing but ids, flags and hints.
    if (stateOnly)
        return RestoreState(*element);
    // The keys match those Save writes.
    element->ReadValue(Name("id"), m_Id);
    element->ReadValue(Name("s1"), m_Scripts[ScriptLevel]);
    element->ReadValue(Name("s2"), m_Scripts[ScriptStart]);
    element->ReadValue(Name("sound1"), m_Sounds[SoundMovingToABox]);
    element->ReadValue(Name("sound2"), m_Sounds[SoundOpenScene]);
    // Scenes are appended after any already held.
    for (zq::core::CSettingsGroup* child = element->GetChildRef(Name("scene"), true); child;
         child = child->GetNextSiblingRef()) {
        boost::intrusive_ptr<CScene> scene(new CScene);
        scene->Load(child, false);
        scene->SetParentLevel(this);
        m_Scenes.push_back(scene);
    }
    return true;
}

namespace {

std::string Text(const zq::core::CSettingsGroup& element, const char* key)
{
    return element.GetValue(Name(key));
}

bool IsNamed(const zq::core::CSettingsGroup& element, const char* name)
{
    return std::strcmp(element.GetId().c_str(), name) == 0;
}

// The saved elements whose id the live level lacks: the rest of the state is still put back. A save
// may hold any number of them, so the first few are named and the rest only counted.
class CSkippedIds {
public:
    void Skip(const std::string& where, const char* what, const std::string& id)
    {
        // Every skip is counted but only the first five are named. With 8 skips, five warnings
        // name them and LogUnnamed reports "3 more ... (8 in all)".
        if (++m_Count <= kNamed)
            zq::diag::CLog::Instance().Print("quest", zq::diag::LogWarning,
                                             "%s: no %s \"%s\" to put its saved state back into; skipped",
                                             where.c_str(), what, id.c_str());
    }
    bool Any() const { return m_Count > 0; }
    void LogUnnamed(const std::string& level) const
    {
        if (m_Count > kNamed)
            zq::diag::CLog::Instance().Print("quest", zq::diag::LogWarning,
                                             "%s: %zu more saved elements the level lacks skipped (%zu in all)",
                                             level.c_str(), m_Count - kNamed, m_Count);
    }

private:
    static constexpr std::size_t kNamed = 5;
    std::size_t m_Count = 0;
};

// What the state-only form carries: flags, hint and, for objects, the colour (white when absent).
void ApplyObjectState(CBaseSceneObject& object, const zq::core::CSettingsGroup& element)
{
    int flags = 0;
    // Absent flags become 0, so they are cleared rather than kept.
    if (!Text(element, "object_flags").empty())
        element.ReadValue(Name("object_flags"), flags);
    object.SetObjectFlags(flags);
    object.SetHint(Text(element, "hint"));
    // Only "object" elements carry a colour; areas do not.
    if (IsNamed(element, "object")) {
        zq::graphics::Color color(255, 255, 255, 255);
        element.ReadValue(Name("color"), color);
        object.SetColor(color);
    }
}

void RestoreGroupState(CSceneGroup& group, const zq::core::CSettingsGroup& element, const std::string& where,
                       CSkippedIds& skipped)
{
    // Each child of a group's element is one of its states, matched by its id.
    for (const zq::core::CSettingsGroup* member = element.GetFirstChildRef(); member;
         member = member->GetNextSiblingRef()) {
        const std::string id = Text(*member, "id");
        if (CBaseSceneObject* state = group.GetStateById(id))
            ApplyObjectState(*state, *member);
        else
            skipped.Skip(where + ", group \"" + group.GetId() + "\"", "state", id);
    }
}

void RestoreSceneState(CScene& scene, const zq::core::CSettingsGroup& element, const std::string& level,
                       CSkippedIds& skipped)
{
    const std::string where = level + ", scene \"" + scene.GetId() + "\"";
    // Seeded with the scene's current flags, which are kept if ReadValue does not write a value.
    int flags = scene.GetFlags();
    element.ReadValue(Name("flags"), flags);
    scene.SetFlags(flags);
    for (const zq::core::CSettingsGroup* part = element.GetFirstChildRef(); part; part = part->GetNextSiblingRef()) {
        // Only "areas" and "objects" parts are read; areas and objects are looked up in their own
        // lists.
        const bool areas = IsNamed(*part, "areas");
        if (!areas && !IsNamed(*part, "objects"))
            continue;
        for (const zq::core::CSettingsGroup* child = part->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef()) {
            const std::string id = Text(*child, "id");
            CBaseSceneObject* object = areas ? scene.IsContentArea(id) : scene.IsContentObject(id);
            if (!object) {
                skipped.Skip(where, areas ? "area" : "object", id);
                continue;
            }
            ApplyObjectState(*object, *child);
            // A group then gets its states back from the children of its own element.
            if (object->GetType() == CBaseSceneObject::GroupType)
                RestoreGroupState(static_cast<CSceneGroup&>(*object), *child, where, skipped);
        }
    }
}

} // namespace

bool CLevel::RestoreState(const zq::core::CSettingsGroup& element)
{
    const std::string where = "level \"" + m_Id + "\"";
    const std::string id = Text(element, "id");
    // An empty saved id is accepted. A different id rejects the whole state, and nothing is
    // applied.
    if (!id.empty() && id != m_Id) {
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogWarning,
                                         "%s: the saved state of level \"%s\" is not put back", where.c_str(), id.c_str());
        return false;
    }
    CSkippedIds skipped;
    bool restored = false;
    for (const zq::core::CSettingsGroup* child = element.GetChildRef(Name("scene"), true); child;
         child = child->GetNextSiblingRef()) {
        // Sibling elements that are not scenes are passed over.
        if (!IsNamed(*child, "scene"))
            continue;
        const std::string sceneId = Text(*child, "id");
        if (CScene* scene = GetSceneById(sceneId)) {
            RestoreSceneState(*scene, *child, where, skipped);
            restored = true;
        } else {
            skipped.Skip(where, "scene", sceneId);
        }
    }
    skipped.LogUnnamed(where);
    // Nothing came back (a save from before the level renamed its scenes, say): it is as it starts.
    if (!restored)
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogWarning, "%s: the saved state puts back none of its scenes",
                                         where.c_str());
    // Succeeds only if at least one scene came back and nothing was skipped. A partial restore
    // stays applied even when false is returned.
    return restored && !skipped.Any();
}

void CLevel::Save(zq::misc::CXmlElement& parent, bool stateOnly)
{
    zq::misc::CXmlElement element(parent, "level");
    element.AttrEscaped("id", m_Id);
    // A state save writes only the id and each scene's state form.
    if (!stateOnly) {
        element.AttrEscaped("s1", m_Scripts[ScriptLevel]);
        element.AttrEscaped("s2", m_Scripts[ScriptStart]);
        element.AttrEscaped("sound1", m_Sounds[SoundMovingToABox]);
        element.AttrEscaped("sound2", m_Sounds[SoundOpenScene]);
    }
    for (const auto& scene : m_Scenes) {
        zq::misc::CXmlElement child(element, "scene");
        scene->Save(child, stateOnly);
    }
}

} // namespace qe
