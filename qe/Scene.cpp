/*
 * Keeps three lists of scene children: the top-level objects, the areas, and a flattened child
 * list that UpdateTotalChildList rebuilds from the objects. Load fills the objects through
 * LoadSceneChild and the areas as CArea, then rebuilds the child list unless only state is read.
 * Clone copies the scene's own fields through the copy constructor, then clones every area and
 * object and rebuilds the child list. Updating and drawing walk a list from back to front, so the
 * first, front-most element comes last. Removal tells the parent level before the object leaves
 * its list.
 */
#include "qe/Scene.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlValueText.h"
#include "qe/Area.h"
#include "qe/Level.h"
#include "qe/SceneChildFactory.h"
#include "qe/SceneGroup.h"

#include <algorithm>

namespace qe {

using Name = zq::core::CSettingsGroup::Name;
using zq::misc::Vector;

namespace {

// Places the object after the first element equal to `after`. For example, with A,B,C and after =
// B the list becomes A,B,X,C. A null or unlisted `after` gives X,A,B,C.
void InsertAfter(CScene::ObjectList& list, boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after)
{
    auto at = std::find_if(list.begin(), list.end(), [after](const auto& o) { return o.get() == after; });
    if (after && at != list.end())
        list.insert(std::next(at), std::move(object));
    else
        list.push_front(std::move(object));
}

// Walks from the back, so of two objects both named "door" the later one is returned.
CBaseSceneObject* FindLast(const CScene::ObjectList& list, const std::string& id)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->GetIdRef() == id)
            return it->get();
    }
    return nullptr;
}

} // namespace

CScene::CScene(const CScene& other)
    : CTreeNode(other),
      m_Id(other.m_Id),
      m_Size(other.m_Size),
      m_Offset(other.m_Offset),
      m_Flags(other.m_Flags),
      m_Script(other.m_Script),
      m_ParentLevel(other.m_ParentLevel)
{
}

CScene::~CScene() = default;

CLevel* CScene::GetParentLevel() const
{
    return m_ParentLevel.Get();
}

void CScene::SetParentLevel(CLevel* level)
{
    m_ParentLevel.Set(level);
}

void CScene::ForgetIfFocused(const CBaseSceneObject& object)
{
    if (CLevel* level = GetParentLevel())
        level->OnObjectRemoved(object);
}

// `keep` holds a reference for the whole call, so the object outlives its removal even when the
// list held its last reference. Every entry equal to it is removed.
void CScene::RemoveObject(CBaseSceneObject& object)
{
    const boost::intrusive_ptr<CBaseSceneObject> keep(&object);
    // The level is told while the object is still in the scene.
    ForgetIfFocused(object);
    m_Objects.remove_if([&object](const auto& o) { return o.get() == &object; });
}

void CScene::InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after)
{
    InsertAfter(m_Objects, std::move(object), after);
}

void CScene::RemoveArea(CBaseSceneObject& area)
{
    // Holds a reference for the same reason as RemoveObject.
    const boost::intrusive_ptr<CBaseSceneObject> keep(&area);
    ForgetIfFocused(area);
    m_Areas.remove_if([&area](const auto& o) { return o.get() == &area; });
}

void CScene::InsertArea(boost::intrusive_ptr<CBaseSceneObject> area, CBaseSceneObject* after)
{
    InsertAfter(m_Areas, std::move(area), after);
}

void CScene::RaiseFlag(Flags mask)
{
    if (!ReadFlag(mask))
        m_Flags |= mask;
}

void CScene::ClearFlag(Flags mask)
{
    // Flags is converted to int so that the complement clears only the mask bits in m_Flags.
    if (ReadFlag(mask))
        m_Flags &= ~static_cast<int>(mask);
}

bool CScene::ReadFlag(Flags mask) const
{
    return (m_Flags & mask) != 0;
}

void CScene::UpdateTotalChildList()
{
    // Clearing first lets repeated calls rebuild the list without duplicates. Objects of any type
    // other than these two are left out.
    m_Childs.clear();
    for (const auto& object : m_Objects) {
        const int type = object->GetType();
        if (type == CBaseSceneObject::ObjectType) {
            m_Childs.push_back(object);
        } else if (type == CBaseSceneObject::GroupType) {
            // The members, not the group; members of a group nested in it are not walked.
            for (const auto& member : static_cast<CSceneGroup&>(*object).GetChilds())
                m_Childs.push_back(member);
        }
    }
}

CBaseSceneObject* CScene::IsContentObject(const std::string& id)
{
    return FindLast(m_Objects, id);
}

CBaseSceneObject* CScene::IsContentArea(const std::string& id)
{
    return FindLast(m_Areas, id);
}

void CScene::Update()
{
    // Held by a copy: an update may run scripts that change the lists.
    const ObjectList childs = m_Childs;
    // Back to front, so the front-most child is updated last.
    for (auto it = childs.rbegin(); it != childs.rend(); ++it)
        (*it)->Update();
}

void CScene::UpdateGame()
{
    // Copied for the same reason as in Update. The removed flag is read on each object as the walk
    // reaches it, so an object removed by an earlier update in this walk is skipped.
    const ObjectList objects = m_Objects;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (!(*it)->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
            (*it)->Update();
    }
}

void CScene::Draw(zq::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    // The push and pop around the walk leave the renderer state as the caller had it.
    renderer->PushState();
    for (auto it = m_Childs.rbegin(); it != m_Childs.rend(); ++it)
        (*it)->DoDrawForEditor(renderer);
    renderer->PopState();
}

void CScene::DrawInEditor(zq::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    const zq::graphics::Color white(255, 255, 255, 255);
    renderer->PushState();
    // Draws the scene frame, with the children below, shifted by the offset. For example, size
    // (800,600) and offset (10,20) put the four corner lines at (10,20), (810,20), (10,620) and
    // (810,620).
    renderer->ApplyMatrix(zq::misc::MatrixTranslation(m_Offset.x, m_Offset.y));
    const Vector<float> origin(0.0f, 0.0f);
    renderer->RenderLine(origin, Vector<float>(m_Size.x, 0.0f), white);
    renderer->RenderLine(origin, Vector<float>(0.0f, m_Size.y), white);
    renderer->RenderLine(Vector<float>(m_Size.x, 0.0f), m_Size, white);
    renderer->RenderLine(Vector<float>(0.0f, m_Size.y), m_Size, white);
    Draw(renderer);
    for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it) {
        // Each area gets its own push and pop, so the undoing translations do not add up from one
        // area to the next.
        renderer->PushState();
        // Areas are in scene coordinates: the placement their editor drawing applies is undone.
        const Vector<float> p = (*it)->GetPos();
        renderer->ApplyMatrix(zq::misc::MatrixTranslation(-p.x, -p.y));
        (*it)->DoDrawForEditor(renderer);
        renderer->PopState();
    }
    renderer->PopState();
}

void CScene::DrawGame(zq::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    renderer->PushState();
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
        const CBaseSceneObject& object = **it;
        // A hidden object is drawn only while an alpha effect fades it; a removed one never.
        if (object.ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden) && !(object.GetAlphaFactor() > -1.0f))
            continue;
        // Skipped even while an alpha effect runs on it.
        if (object.ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
            continue;
        object.DrawGame(renderer);
    }
    const CLevel* level = GetParentLevel();
    // Areas are drawn only when a parent level exists and asks for them.
    if (level && level->GetShowChildSceneAreas()) {
        for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it)
            (*it)->Draw(renderer);
    }
    renderer->PopState();
}

void CScene::RunSceneScript()
{
    // With no script or no "qe_level" host, nothing runs and any function defined before stays.
    if (m_Script.empty())
        return;
    zq::lua::CLua* lua = zq::lua::CLua::GetLua("qe_level");
    if (!lua)
        return;
    // Every run redefines the function: the last shown scene's script stays defined.
    lua->Run("function quest.on_show_scene(_current_scene)\n" + m_Script + "\nend");
    // The scene itself is passed as the `_current_scene` argument.
    mluabind::CallLuaFunction<void>(*lua, "quest.on_show_scene", this);
}

void CScene::Load(zq::core::CSettingsGroup* element, bool stateOnly)
{
    if (!element)
        return;
    element->ReadValue(Name("id"), m_Id);
    element->ReadValue(Name("flags"), m_Flags);
    // With stateOnly set, only id and flags are read here; script, size and offset keep their
    // values. Objects and areas are appended to what the lists already hold.
    if (!stateOnly) {
        element->ReadValue(Name("script"), m_Script);
        element->ReadValue(Name("size"), m_Size);
        element->ReadValue(Name("offset"), m_Offset);
    }
    // Only a direct child holds the objects; other names and types among them are skipped.
    for (zq::core::CSettingsGroup* objects = element->GetFirstChildRef(); objects;
         objects = objects->GetNextSiblingRef()) {
        if (std::string(objects->GetId().c_str()) != "objects")
            continue;
        for (zq::core::CSettingsGroup* child = objects->GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
            boost::intrusive_ptr<CBaseSceneObject> object = LoadSceneChild(child, stateOnly);
            if (object)
                m_Objects.push_back(object);
        }
        // Only the first "objects" child is read.
        break;
    }
    if (zq::core::CSettingsGroup* areas = element->GetChildRef(Name("areas"), true)) {
        for (zq::core::CSettingsGroup* child = areas->GetChildRef(Name("area"), true); child;
             child = child->GetNextSiblingRef()) {
            boost::intrusive_ptr<CArea> area(new CArea);
            area->Load(child, stateOnly);
            m_Areas.push_back(area);
        }
    }
    // With stateOnly set, the child list is left as it was.
    if (!stateOnly)
        UpdateTotalChildList();
}

void CScene::Save(zq::misc::CXmlElement& element, bool stateOnly)
{
    // The scene writes all its attributes whatever stateOnly says.
    element.AttrEscaped("id", m_Id);
    element.Attr("size", zq::misc::VectorToText(m_Size).c_str());
    element.Attr("offset", zq::misc::VectorToText(m_Offset).c_str());
    element.Attr("flags", m_Flags);
    element.AttrEscaped("script", m_Script);
    {
        // The block destroys the objects element before the areas element is constructed.
        zq::misc::CXmlElement objects(element, "objects");
        for (const auto& object : m_Objects)
            object->Save(objects, stateOnly);
    }
    zq::misc::CXmlElement areas(element, "areas");
    for (const auto& area : m_Areas)
        area->Save(areas, stateOnly);
}

CScene* CScene::Clone()
{
    // The caller takes the returned scene. Areas and objects whose Clone gives null are left out
    // of the copy.
    auto* copy = new CScene(*this);
    for (const auto& area : m_Areas) {
        boost::intrusive_ptr<CBaseSceneObject> clone(area->Clone());
        if (clone)
            copy->m_Areas.push_back(clone);
    }
    for (const auto& object : m_Objects) {
        boost::intrusive_ptr<CBaseSceneObject> clone(object->Clone());
        if (clone)
            copy->m_Objects.push_back(clone);
    }
    copy->UpdateTotalChildList();
    return copy;
}

} // namespace qe
