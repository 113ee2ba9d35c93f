-- The objects a call is given stay whole to the end of the call when a handler it runs lets go of
-- them (an explicit __gc of the value): the call reads on, the script finds them gone from then on,
-- and one the script owned goes once the call ends. (Settings given to a load: see
-- hostile_document_changed_in_load.lua.)
local gui = zq.gui
local gone = "is gone"

-- The mouse walk reads the point again for every child after the one whose handler let go of it.
Dropper = {}
local parent = gui.CWidgetPtrT(gui.CWidget("parent", 0, 0))
for i = 1, 3 do
    local child = gui.CLuaWidget("c" .. i, 0, gui.CWidget.BroadcastOnMouseDown)
    child.SetLua("main")
    child.SetOverloadTable("Dropper")
    parent.AddWidget(child)
end

local point = zq.misc.IntVector(3, 4)
local seen = {}
Dropper.OnMouseDown = function(widget, pos)
    if #seen == 0 then
        free(point)
        collectgarbage()
        refused(function() return point.X end, gone)
        -- Points of the same size are made at the freed place, were it freed.
        for i = 1, 16 do
            zq.misc.IntVector(-1, -1)
        end
    end
    table.insert(seen, pos.X .. "," .. pos.Y)
    return false
end
parent.OnMouseDown(point, 1, 0, true)
assert(#seen == 3)
for i = 2, 3 do
    assert(seen[i] == seen[1], "the walk read the point whole: " .. seen[i])
end
refused(function() return point.X end, gone)
collect()
