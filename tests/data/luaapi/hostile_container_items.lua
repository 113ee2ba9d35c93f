-- Results that name an element of an engine container hold what they name: an inventory item and an
-- area's nearest point stay whole after the box is cleared or the point removed.
local function object(id)
    local o = qe.CImageObject()
    o.SetId(id)
    return qe.CBaseSceneObjectPtrT(o)
end

local box = qe.CObjectsBox()
box.InsertObject(object("key"), nil)
box.InsertObject(object("gem"), nil)
local key, gem = box.GetObject(0), box.GetObject(1)
assert(box.GetObject(2) == nil)
box.RemoveObject("gem")
box.Clear()
collect()
assert(key.Item.GetId().c_str() == "key" and key.InventState.GetId().c_str() == "key")
assert(gem.Item.GetId().c_str() == "gem" and box.GetObject(0) == nil)

local area = qe.CArea()
for _, x in ipairs({ 100, 0 }) do
    area.InsertPoint(qe.CAreaPointPtrT(qe.CAreaPoint(zq.misc.FloatVector(x, x))), nil)
end
local near = area.GetNearestPoint(zq.misc.FloatVector(1, 1))
assert(near.first == false and near.second.GetPos().X == 0)
area.RemovePoint(near.second)
area.RemovePoint(area.GetPoints().Get())
collect()
assert(area.EnumPoints() == 0 and near.second.GetPos().Y == 0)
local none = area.GetNearestPoint(zq.misc.FloatVector(50, 50))
assert(none.first == false and none.second == nil)
