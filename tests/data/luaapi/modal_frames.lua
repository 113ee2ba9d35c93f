-- A dialog's Lua widget makes and drops 20 values and 2 widgets every frame, puts a settings node made
-- before the dialog into a tree and takes it out again, and collects, while the dialog is up (DoModal
-- runs the application's frames inside this script's call): what waits to be deleted stays as little
-- as outside a modal window, frame after frame.
local gui = zq.gui
local main = zq.core.g_Application.GetMainWindow()
local dialog = gui.CWindowPtrT(gui.CWindow())
local frames, most, at60 = 0, 0, 0
-- The node waits for DoModal to return each time it is taken out, once however often that is.
local tree, node = zq.core.CSettingsGroup("tree"), zq.core.CSettingsGroup("node")
local nodePtr = zq.core.SettingsGroupPtrT(node)

Maker = { __CreateInstance = function() return "" end }
function Maker.DoUpdate(widget)
    frames = frames + 1
    local values = {}
    for i = 1, 20 do
        values[i] = zq.misc.FloatVector(i, i)
    end
    local a, b = gui.CLabelWidget(), gui.CLabelWidget()
    tree.AddChild(nodePtr, "")
    assert(tree.EnumChildren("") == 1)
    tree.RemoveChild(node)
    assert(tree.EnumChildren("") == 0)
    values, a, b = nil, nil, nil
    collectgarbage()
    local waiting = live("waiting")
    most = math.max(most, waiting)
    if frames == 60 then
        at60 = waiting
    elseif frames == 600 then
        dialog.EndModal(7)
    end
    return true
end

local maker = gui.CLuaWidget("maker", 0, 0)
maker.SetLua("main")
maker.SetOverloadTable("Maker")
dialog.AddWidget(gui.CWidgetPtrT(maker))
maker = nil

assert(main.DoModal(dialog) == 7)
assert(frames == 600, "frames: " .. frames)
assert(most <= 40, "objects waiting while the modal window was up: " .. most)
assert(most <= at60 + 2, "waiting grew from " .. at60 .. " at frame 60 to " .. most)
