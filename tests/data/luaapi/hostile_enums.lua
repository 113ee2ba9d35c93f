-- A number passed for an enumeration must be one of its values (for flags, a combination of its
-- flags): anything else would load a value the enumeration does not have. It is refused with a
-- report and the call is not made.
local scene = qe.CScene()
local S = qe.CScene
for _, bad in ipairs({ -1, 4, 7, 2 ^ 40, 0 / 0 }) do
    reported(function() scene.RaiseFlag(bad) end, "not a combination of the enumeration's flags")
end
assert(scene.GetFlags() == 0)
scene.RaiseFlag(S.FlagMainScene + S.FlagSceneInNewWindow)
assert(scene.GetFlags() == 3 and scene.ReadFlag(S.FlagMainScene))
reported(function() scene.ClearFlag(-2) end, "argument 1 (qe::CScene::Flags) is -2")
assert(scene.GetFlags() == 3)

local object = qe.CImageObject()
local B = qe.CBaseSceneObject
reported(function() object.RaiseFlag(16) end, "(qe::CBaseSceneObject::Flags) is 16")
reported(function() object.RaiseObjectFlag(32) end, "(qe::CBaseSceneObject::SceneObjectFlags) is 32")
assert(reported(function() return object.ReadObjectFlag(-1) end, "not a combination") == nil)
object.RaiseObjectFlag(B.ObjectFlagHidden + B.ObjectFlagRemoved)
assert(object.GetObjectFlags() == 6 and object.ReadObjectFlag(B.ObjectFlagHidden))
