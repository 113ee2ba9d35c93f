-- Drawing scenes and scene objects with nil for the renderer draws nothing, as the widgets do,
-- instead of drawing through a null renderer.
local ptr = qe.CBaseSceneObjectPtrT
local image = qe.CImageObject()
image.SetTextureId("puff")
image.SetSize(zq.misc.FloatVector(32, 16))
local clip = qe.CClipObject()
local area = qe.CArea()
for _, xy in ipairs({ { 0, 0 }, { 10, 0 }, { 10, 10 } }) do
    area.InsertPoint(qe.CAreaPointPtrT(qe.CAreaPoint(zq.misc.FloatVector(xy[1], xy[2]))), nil)
end
local group = qe.CSceneGroup()
local member = qe.CImageObject()
member.SetTextureId("puff")
group.InsertChild(ptr(member), nil)

local scene = qe.CScene()
scene.SetSize(zq.misc.FloatVector(100, 100))
for _, object in ipairs({ image, clip, group }) do
    scene.InsertObject(ptr(object), nil)
end
scene.InsertArea(ptr(area), nil)
scene.UpdateTotalChildList()

for _, object in ipairs({ image, clip, area, group, member }) do
    object.Draw(nil)
    object.DrawGame(nil)
end
scene.Draw(nil)
scene.DrawInEditor(nil)
scene.DrawGame(nil)

-- With a renderer the same calls draw.
local renderer = zq.core.g_Application.GetRenderer()
local before = live("draws")
scene.DrawGame(renderer)
scene.DrawInEditor(renderer)
assert(live("draws") > before)
