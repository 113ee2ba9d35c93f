/*
 * Declares the quest model to Lua: scene objects and their subclasses, groups, areas and points,
 * scenes, levels and the quest, each added to the "qe" namespace declaration that BindQE passes
 * in. Most members bind straight to engine methods. The wrappers in the anonymous namespace cover
 * engine signatures that do not suit a script: script kinds given as int, a loader taking a
 * non-const node, and a nearest-point result holding a raw pointer. Lists reach scripts as generic
 * iterator objects made by Walk and WalkConst. Their iterator classes are registered in sub-tables
 * named after CSceneGroup, CArea, CLevel and CQuest.
 */
#include "qe/luaapi/BindQE.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/lua/binding/Binding.h"
#include "engine/misc/XmlElement.h"
#include "qe/Area.h"
#include "qe/AreaPoint.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"

namespace qe {

namespace {

using namespace mluabind;
using zq::misc::Vector;
using ChildList = CSceneGroup::ChildList;
using ChildIterator = zq::misc::CGenericIterator<ChildList>;
using ConstChildIterator = zq::misc::CConstGenericIterator<ChildList>;
using SceneIterator = zq::misc::CGenericIterator<CLevel::SceneList>;
using ConstSceneIterator = zq::misc::CConstGenericIterator<CLevel::SceneList>;
using LevelIterator = zq::misc::CGenericIterator<CQuest::LevelList>;
using ConstLevelIterator = zq::misc::CConstGenericIterator<CQuest::LevelList>;
using PointIterator = zq::misc::CGenericIterator<CArea::PointList>;
using ConstPointIterator = zq::misc::CConstGenericIterator<CArea::PointList>;
using BoolStringPair = std::pair<bool, std::string>;
// The nearest point as scripts get it: the pair holds the point, which RemovePoint may take out of
// the area while a script keeps the pair.
using BoolAreaPointPair = std::pair<bool, boost::intrusive_ptr<CAreaPoint>>;

// Copies the engine's raw pointer into an intrusive_ptr, so the pair holds a reference of its own.
// When the engine's pair carries a null pointer, the result stays null and first is copied as it
// is.
BoolAreaPointPair GetNearestPoint(const CArea* area, Vector<float> p)
{
    const std::pair<bool, CAreaPoint*> nearest = area->GetNearestPoint(p);
    return BoolAreaPointPair(nearest.first, nearest.second);
}
// Nil for none, as the engine's pair has a null pointer.
CAreaPoint* PairPoint(const BoolAreaPointPair* pair)
{
    return pair->second.get();
}

// The lists cross as iterators over the engine's own list, one pair per list kind.
template <typename Owner, typename List, List& (Owner::*Get)()>
zq::misc::CGenericIterator<List> Walk(Owner* owner)
{
    // Calls the getter on the owner and wraps the address of the list it returns, so the iterator
    // walks that list in place rather than a copy.
    return zq::misc::CGenericIterator<List>(&(owner->*Get)());
}
// The same for a const owner: the template's parameter type picks the const getter, and the
// iterator wraps a pointer to the const list.
template <typename Owner, typename List, const List& (Owner::*Get)() const>
zq::misc::CConstGenericIterator<List> WalkConst(const Owner* owner)
{
    return zq::misc::CConstGenericIterator<List>(&(owner->*Get)());
}

// Script kinds arrive as plain numbers and are cast to the Scripts enum, so a script passes one of
// the Script constants exported on CBaseSceneObject, such as ScriptMouseClick; no range check is
// made here.
std::string GetLuaScript(const CBaseSceneObject* object, int kind)
{
    return object->GetLuaScript(static_cast<CBaseSceneObject::Scripts>(kind));
}
// Same cast as GetLuaScript, with the text first and the kind last in both this wrapper and the
// engine call.
void SetLuaScript(CBaseSceneObject* object, const std::string& text, int kind)
{
    object->SetLuaScript(text, static_cast<CBaseSceneObject::Scripts>(kind));
}
// Gives the binding a plain function with the quest as its only argument, and returns Load's
// result.
bool LoadQuest(CQuest* quest)
{
    return quest->Load();
}
// The nodes scripts find in a document they read reach them as const; the level only reads them.
bool LoadLevel(CLevel* level, const zq::core::CSettingsGroup* element, bool stateOnly)
{
    return level->Load(const_cast<zq::core::CSettingsGroup*>(element), stateOnly);
}

// No constructor is declared, so scripts get these objects from other calls, such as
// LoadSceneChild_ or a group's children. GetLuaScript and SetLuaScript go through the int wrappers
// above, while Load here is the engine's own method, unlike CLevel's.
CCl<CBaseSceneObject>& BaseSceneObjectClass()
{
    using B = CBaseSceneObject;
    return MakeCCl<B>("CBaseSceneObject")
        .Base<CTreeNode>()
        .Constant("FlagSelected", B::FlagSelected)
        .Constant("FlagNoDrag", B::FlagNoDrag)
        .Constant("FlagInvisible", B::FlagInvisible)
        .Constant("FlagExpanded", B::FlagExpanded)
        .Constant("ScriptMouseClick", B::ScriptMouseClick)
        .Constant("ScriptMouseEnter", B::ScriptMouseEnter)
        .Constant("ScriptMouseLeave", B::ScriptMouseLeave)
        .Constant("ScriptInventoryClick", B::ScriptInventoryClick)
        .Constant("ScriptCount", B::ScriptCount)
        .Constant("ObjectFlagDisable", B::ObjectFlagDisable)
        .Constant("ObjectFlagHidden", B::ObjectFlagHidden)
        .Constant("ObjectFlagRemoved", B::ObjectFlagRemoved)
        .Constant("ObjectFlagDoNotNeed", B::ObjectFlagDoNotNeed)
        .Constant("ObjectCanAlwaysTake", 16)
        .Constant("ObjectType", B::ObjectType)
        .Constant("GroupType", B::GroupType)
        .Method("GetSize", &B::GetSize)
        .Method("GetPos", &B::GetPos)
        .Method("GetAngle", &B::GetAngle)
        .Method("SetSize", &B::SetSize)
        .Method("SetPos", &B::SetPos)
        .Method("SetAngle", &B::SetAngle)
        .Method("GetColor", &B::GetColor)
        .Method("SetColor", &B::SetColor)
        .Method("GetId", &B::GetId)
        .Method("GetIdRef", &B::GetIdRef)
        .Method("SetId", &B::SetId)
        .Method("GetHint", &B::GetHint)
        .Method("SetHint", &B::SetHint)
        .Method("Update", &B::Update)
        .Method("Draw", &B::Draw)
        .Method("DrawGame", &B::DrawGame)
        .Method("DoDrawForEditor", &B::DoDrawForEditor)
        .Method("GetPoly", &B::GetPoly)
        .Method("GetType", &B::GetType)
        .Method("GetParentGroup", &B::GetParentGroup)
        .Method("SetParentGroup", &B::SetParentGroup)
        .Method("IsParentGroupVisible", &B::IsParentGroupVisible)
        .Method("RaiseFlag", &B::RaiseFlag)
        .Method("ClearFlag", &B::ClearFlag)
        .Method("ReadFlag", &B::ReadFlag)
        .Method("GetFlags", &B::GetFlags)
        .Method("SetFlags", &B::SetFlags)
        .Method("RaiseObjectFlag", &B::RaiseObjectFlag)
        .Method("ClearObjectFlag", &B::ClearObjectFlag)
        .Method("ReadObjectFlag", &B::ReadObjectFlag)
        .Method("GetObjectFlags", &B::GetObjectFlags)
        .Method("SetObjectFlags", &B::SetObjectFlags)
        .Method("GetLuaScript", &GetLuaScript)
        .Method("SetLuaScript", &SetLuaScript)
        .Method("Clone", &B::Clone)
        .Method("Save", &B::Save)
        .Method("Load", &B::Load);
}

// GetObjects, GetChilds and GetAreas each appear twice under one name, for a mutable and a const
// owner. All six registrations return the ChildList iterators that DeclareQuestModel registers in
// the CSceneGroup table, so no iterator classes are declared for CScene itself.
CCl<CScene>& SceneClass()
{
    using S = CScene;
    return MakeCCl<S>("CScene")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constant("FlagMainScene", S::FlagMainScene)
        .Constant("FlagSceneInNewWindow", S::FlagSceneInNewWindow)
        .Method("Draw", &S::Draw)
        .Method("DrawInEditor", &S::DrawInEditor)
        .Method("DrawGame", &S::DrawGame)
        .Method("Update", &S::Update)
        .Method("GetOffset", &S::GetOffset)
        .Method("GetId", &S::GetId)
        .Method("UpdateTotalChildList", &S::UpdateTotalChildList)
        .Method("InsertObject", &S::InsertObject)
        .Method("RemoveObject", &S::RemoveObject)
        .Method("EnumObjects", &S::EnumObjects)
        .Method("EnumChilds", &S::EnumChilds)
        .Method("EnumAreas", &S::EnumAreas)
        .Method("GetObjects", &Walk<S, ChildList, &S::GetObjects>)
        .Method("GetObjects", &WalkConst<S, ChildList, &S::GetObjects>)
        .Method("GetChilds", &Walk<S, ChildList, &S::GetChilds>)
        .Method("GetChilds", &WalkConst<S, ChildList, &S::GetChilds>)
        .Method("GetAreas", &Walk<S, ChildList, &S::GetAreas>)
        .Method("GetAreas", &WalkConst<S, ChildList, &S::GetAreas>)
        .Method("InsertArea", &S::InsertArea)
        .Method("RemoveArea", &S::RemoveArea)
        .Method("SetId", &S::SetId)
        .Method("SetSize", &S::SetSize)
        .Method("SetOffset", &S::SetOffset)
        .Method("GetSize", &S::GetSize)
        .Method("RaiseFlag", &S::RaiseFlag)
        .Method("ClearFlag", &S::ClearFlag)
        .Method("ReadFlag", &S::ReadFlag)
        .Method("GetFlags", &S::GetFlags)
        .Method("SetFlags", &S::SetFlags)
        .Method("GetScript", &S::GetScript)
        .Method("SetScript", &S::SetScript)
        .Method("RunSceneScript", &S::RunSceneScript)
        .Method("GetParentLevel", &S::GetParentLevel)
        .Method("SetParentLevel", &S::SetParentLevel)
        .Method("IsContentObject", &S::IsContentObject)
        .Method("IsContentArea", &S::IsContentArea);
}

// Has a default and a copy constructor; Load goes through LoadLevel for the const node, and the
// scene iterators that GetScenes returns are registered in the CLevel table.
CCl<CLevel>& LevelClass()
{
    using L = CLevel;
    return MakeCCl<L>("CLevel")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constructor<const L&>()
        .Constant("SoundMovingToABox", L::SoundMovingToABox)
        .Constant("SoundOpenScene", L::SoundOpenScene)
        .Constant("ScriptLevel", L::ScriptLevel)
        .Constant("ScriptStart", L::ScriptStart)
        .Constant("ScriptCount", L::ScriptCount)
        .Method("GetSceneById", &L::GetSceneById)
        .Method("Clone", &L::Clone)
        .Method("UpdateLinks", &L::UpdateLinks)
        .Method("EnumScenes", &L::EnumScenes)
        .Method("GetId", &L::GetId)
        .Method("SetId", &L::SetId)
        .Method("InsertScene", &L::InsertScene)
        .Method("RemoveScene", &L::RemoveScene)
        .Method("GetScenes", &Walk<L, CLevel::SceneList, &L::GetScenes>)
        .Method("GetScenes", &WalkConst<L, CLevel::SceneList, &L::GetScenes>)
        .Method("GetSound", &L::GetSound)
        .Method("SetSound", &L::SetSound)
        .Method("RemoveObject", &L::RemoveObject)
        .Method("GetLuaScript", &L::GetLuaScript)
        .Method("SetLuaScript", &L::SetLuaScript)
        .Method("RunStartLevelScript", &L::RunStartLevelScript)
        .Method("RunLevelScript", &L::RunLevelScript)
        .Method("SetShowChildSceneAreas", &L::SetShowChildSceneAreas)
        .Method("GetShowChildSceneAreas", &L::GetShowChildSceneAreas)
        .Method("UpdateHint", &L::UpdateHint)
        .Method("UpdateFocusedObject", &L::UpdateFocusedObject)
        .Method("FindObjectById", &L::FindObjectById)
        .Method("Load", &LoadLevel)
        .Method("Save", &L::Save)
        .Method("ClearObjectsList", &L::ClearObjectsList);
}

} // namespace

// Each class is added after any base it names through Base, with CTreeNode first. A type whose
// lists cross as iterators gets a sub-table of the same name holding its mutable and const
// iterator classes. The PtrT classes for six model types come last.
void DeclareQuestModel(NamespaceDeclaration* qe)
{
    // The handle is what editor scripts keep in a tree node's user data, in place of an address.
    qe->AddClass(MakeCCl<CTreeNode>("CTreeNode").Method("GetHandle", &CTreeNode::GetHandle));
    qe->AddClass(BaseSceneObjectClass());
    // Re-declares the position, size, angle and colour accessors that CBaseSceneObject exports,
    // bound to CSceneObject's own members, and adds the sound pair.
    qe->AddClass(MakeCCl<CSceneObject>("CSceneObject")
                     .Base<CBaseSceneObject>()
                     .Method("GetPos", &CSceneObject::GetPos)
                     .Method("GetSize", &CSceneObject::GetSize)
                     .Method("GetAngle", &CSceneObject::GetAngle)
                     .Method("SetAngle", &CSceneObject::SetAngle)
                     .Method("SetPos", &CSceneObject::SetPos)
                     .Method("SetSize", &CSceneObject::SetSize)
                     .Method("GetColor", &CSceneObject::GetColor)
                     .Method("SetColor", &CSceneObject::SetColor)
                     .Method("GetSound", &CSceneObject::GetSound)
                     .Method("SetSound", &CSceneObject::SetSound));
    // Binds CObject's own SetPos, GetSize and SetSize over those of CSceneObject.
    qe->AddClass(MakeCCl<CObject>("CObject")
                     .Base<CSceneObject>()
                     .Method("SetPos", &CObject::SetPos)
                     .Method("GetSize", &CObject::GetSize)
                     .Method("SetSize", &CObject::SetSize));
    // Of the classes declared on CObject, only these two have a constructor for scripts.
    qe->AddClass(MakeCCl<CImageObject>("CImageObject")
                     .Base<CObject>()
                     .Constructor<>()
                     .Method("SetTextureId", &CImageObject::SetTextureId)
                     .Method("PlayFromStart", &CImageObject::PlayFromStart)
                     .Method("GetTotalTime", &CImageObject::GetTotalTime));
    qe->AddClass(MakeCCl<CClipObject>("CClipObject")
                     .Base<CObject>()
                     .Constructor<>()
                     .Method("SetClipId", &CClipObject::SetClipId)
                     .Method("GetClipTime", &CClipObject::GetClipTime)
                     .Method("Play", &CClipObject::Play)
                     .Method("Stop", &CClipObject::Stop)
                     .Method("Pause", &CClipObject::Pause)
                     .Method("DisableSounds", &CClipObject::DisableSounds)
                     .Method("UseAlpha", &CClipObject::UseAlpha)
                     .Method("IsUsingAlpha", &CClipObject::IsUsingAlpha));

    using G = CSceneGroup;
    // A group's children cross as ChildList iterators, the same types that CScene returns.
    qe->AddClass(MakeCCl<G>("CSceneGroup")
                     .Base<CBaseSceneObject>()
                     .Constructor<>()
                     .Method("RemoveChild", &G::RemoveChild)
                     .Method("InsertChild", &G::InsertChild)
                     .Method("EnumChilds", &G::EnumChilds)
                     .Method("GetChilds", &Walk<G, ChildList, &G::GetChilds>)
                     .Method("GetChilds", &WalkConst<G, ChildList, &G::GetChilds>)
                     .Method("IsCurrent", &G::IsCurrent)
                     .Method("SetCurrent", &G::SetCurrent)
                     .Method("SetCurrentByNumber", &G::SetCurrentByNumber)
                     .Method("GetFirstVisibleState", &G::GetFirstVisibleState)
                     .Method("FindState", &G::FindState)
                     .Method("GetStateById", &G::GetStateById));
    // The sub-table shares the class's name and holds the two child iterator classes, mutable and
    // const.
    NamespaceDeclaration* groupTable = MakeNamespaceDeclaration("CSceneGroup");
    groupTable->AddClass(RegisterGenericIterator<ChildIterator>("GroupChildIteratorT"))
        .AddClass(RegisterGenericIterator<ConstChildIterator>("ConstGroupChildIteratorT"));
    qe->AddNamespace(groupTable);

    // GetNearestPoint goes through the wrapper above, so the pair it returns holds its point by
    // intrusive_ptr; the points list is walked with the iterators of the CArea table below.
    qe->AddClass(MakeCCl<CArea>("CArea")
                     .Base<CSceneObject>()
                     .Constructor<>()
                     .Method("PointIsNearToContour", &CArea::PointIsNearToContour)
                     .Method("GetNearestPoint", &GetNearestPoint)
                     .Method("UpdatePosition", &CArea::UpdatePosition)
                     .Method("InsertPoint", &CArea::InsertPoint)
                     .Method("RemovePoint", &CArea::RemovePoint)
                     .Method("EnumPoints", &CArea::EnumPoints)
                     .Method("GetPoints", &Walk<CArea, CArea::PointList, &CArea::GetPoints>)
                     .Method("GetPoints", &WalkConst<CArea, CArea::PointList, &CArea::GetPoints>));
    NamespaceDeclaration* areaTable = MakeNamespaceDeclaration("CArea");
    areaTable->AddClass(RegisterGenericIterator<PointIterator>("PointIteratorT"))
        .AddClass(RegisterGenericIterator<ConstPointIterator>("ConstPointIteratorT"));
    qe->AddNamespace(areaTable);
    // A point is made from its position, the only constructor declared.
    qe->AddClass(MakeCCl<CAreaPoint>("CAreaPoint")
                     .Constructor<Vector<float>>()
                     .Method("GetPos", &CAreaPoint::GetPos)
                     .Method("SetPos", &CAreaPoint::SetPos));
    // Pairs, as everywhere in the API: a default constructor and their two members.
    qe->AddClass(MakeCCl<BoolAreaPointPair>("BoolAreaPointPair")
                     .Constructor<>()
                     .Member("first", &BoolAreaPointPair::first)
                     .Property("second", &PairPoint));
    // Unlike BoolAreaPointPair, whose second member is read through PairPoint, both members here
    // bind straight to the pair's fields.
    qe->AddClass(MakeCCl<BoolStringPair>("BoolStringPair")
                     .Constructor<>()
                     .Member("first", &BoolStringPair::first)
                     .Member("second", &BoolStringPair::second));

    qe->AddClass(SceneClass());
    qe->AddClass(LevelClass());
    // Holds the iterators over the level's scenes that CLevel's GetScenes returns.
    NamespaceDeclaration* levelTable = MakeNamespaceDeclaration("CLevel");
    levelTable->AddClass(RegisterGenericIterator<SceneIterator>("SceneIteratorT"))
        .AddClass(RegisterGenericIterator<ConstSceneIterator>("ConstSceneIteratorT"));
    qe->AddNamespace(levelTable);

    // Load goes through LoadQuest, which takes nothing besides the quest; the level iterators for
    // GetLevels follow in the CQuest table.
    qe->AddClass(MakeCCl<CQuest>("CQuest")
                     .Base<CTreeNode>()
                     .Constructor<>()
                     .Constructor<const CQuest&>()
                     .Method("Load", &LoadQuest)
                     .Method("Save", &CQuest::Save)
                     .Method("EnumLevels", &CQuest::EnumLevels)
                     .Method("InsertLevel", &CQuest::InsertLevel)
                     .Method("RemoveLevel", &CQuest::RemoveLevel)
                     .Method("GetLevelById", &CQuest::GetLevelById)
                     .Method("GetLevels", &Walk<CQuest, CQuest::LevelList, &CQuest::GetLevels>)
                     .Method("GetLevels", &WalkConst<CQuest, CQuest::LevelList, &CQuest::GetLevels>));
    NamespaceDeclaration* questTable = MakeNamespaceDeclaration("CQuest");
    questTable->AddClass(RegisterGenericIterator<LevelIterator>("LevelIteratorT"))
        .AddClass(RegisterGenericIterator<ConstLevelIterator>("ConstLevelIteratorT"));
    qe->AddNamespace(questTable);

    // Registers a PtrT class for each of the six model types listed, after all of their classes.
    qe->AddClass(RegisterPtrTClass<CScene>("CScenePtrT"))
        .AddClass(RegisterPtrTClass<CLevel>("CLevelPtrT"))
        .AddClass(RegisterPtrTClass<CAreaPoint>("CAreaPointPtrT"))
        .AddClass(RegisterPtrTClass<CSceneObject>("CSceneObjectPtrT"))
        .AddClass(RegisterPtrTClass<CSceneGroup>("CSceneGroupPtrT"))
        .AddClass(RegisterPtrTClass<CBaseSceneObject>("CBaseSceneObjectPtrT"));
}

} // namespace qe
