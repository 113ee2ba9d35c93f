-- A smart pointer made from a value the class is built from implicitly (a point from a vector):
-- the object built for the call lives on in the pointer instead of being deleted under it when the
-- call ends.
local point = qe.CAreaPointPtrT(zq.misc.FloatVector(1, 2))
collect()
local pos = point.get().GetPos()
assert(pos.X == 1 and pos.Y == 2)
point.SetPos(zq.misc.FloatVector(3, 4))
assert(point.GetPos().X == 3)

-- Into an area through the same conversion, and out of it again.
local area = qe.CArea()
area.InsertPoint(qe.CAreaPointPtrT(zq.misc.FloatVector(5, 6)), nil)
area.InsertPoint(point, nil)
point = nil
collect()
local xs = {}
local it = area.GetPoints()
while not it.IsEnd() do
    table.insert(xs, it.Get().GetPos().X)
    it.Next()
end
table.sort(xs)
assert(table.concat(xs, ",") == "3,5")
