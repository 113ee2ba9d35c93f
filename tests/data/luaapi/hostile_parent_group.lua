-- An object's group is a link that holds no reference (the group holds its members): once the group
-- is gone the object answers nil and counts as visible.
local object = qe.CImageObject()
object.SetParentGroup(qe.CSceneGroup())
collect()
assert(object.GetParentGroup() == nil and object.IsParentGroupVisible())

-- A member that outlives its group.
local group = qe.CSceneGroup()
group.SetId("door")
group.RaiseFlag(qe.CBaseSceneObject.FlagInvisible)
local member = qe.CImageObject()
group.InsertChild(qe.CBaseSceneObjectPtrT(member), nil)
member.SetParentGroup(group)
assert(member.GetParentGroup().GetId().c_str() == "door" and not member.IsParentGroupVisible())
group = nil
collect()
assert(member.GetParentGroup() == nil and member.IsParentGroupVisible())

-- A clone's members link to the clone, and lose it with the clone.
local original = qe.CSceneGroup()
original.SetId("original")
local state = qe.CImageObject()
original.InsertChild(qe.CBaseSceneObjectPtrT(state), nil)
state.SetParentGroup(original)
local clone = __cast(original.Clone(), qe.CSceneGroup)
clone.SetId("clone")
local copy = clone.GetChilds().Get()
assert(copy.GetParentGroup().GetId().c_str() == "clone" and state.GetParentGroup().GetId().c_str() == "original")
clone = nil
collect()
assert(copy.GetParentGroup() == nil and state.GetParentGroup().GetId().c_str() == "original")
