-- modal_frames.lua two deep: the outer dialog's Lua widget opens a second dialog from its update,
-- whose frames make and drop values, widgets, settings nodes, a window, a Lua host and a suspended
-- coroutine, and collect. What waits to be deleted stays flat in both loops: the outer one counted
-- in its own frames, before and after the inner dialog (whose frames update the outer dialog too).
local gui = zq.gui
local main = zq.core.g_Application.GetMainWindow()
local outer = gui.CWindowPtrT(gui.CWindow())
local inner = gui.CWindowPtrT(gui.CWindow())
local tree, node = zq.core.CSettingsGroup("tree"), zq.core.CSettingsGroup("node")
local nodePtr = zq.core.SettingsGroupPtrT(node)
local innerFrames, outerFrames = 0, 0
local innerAt30, innerMost, outerAt30, outerMost, innerResult = 0, 0, 0, 0, nil
local inside, outerOwn = false, 0

local function churn(window)
    local values = {}
    for i = 1, 20 do
        values[i] = zq.misc.FloatVector(i, i)
    end
    local label = gui.CWidgetPtrT(gui.CLabelWidget())
    window.AddWidget(label)
    window.RemoveWidget(label)
    tree.AddChild(nodePtr, "")
    tree.RemoveChild(node)
    local fresh = zq.core.CSettingsGroup("fresh")
    tree.AddChild(zq.core.SettingsGroupPtrT(fresh), "")
    tree.RemoveChild(fresh)
    local dialog = gui.CWindowPtrT(gui.CWindow())
    local host = zq.lua.CLua("nested_frames_host", true)
    local co = coroutine.create(function()
        local kept = gui.CLabelWidget()
        coroutine.yield(kept)
    end)
    assert(coroutine.resume(co))
    values, label, fresh, dialog, host, co = nil, nil, nil, nil, nil, nil
    collectgarbage()
end

-- Read after the frame's own garbage is collected: from frame 30 on, as much as at frame 30.
local function measure(frames, at30, most)
    local waiting = live("waiting")
    if frames == 30 then
        return waiting, most
    elseif frames > 30 then
        return at30, math.max(most, waiting)
    end
    return at30, most
end

Inner = { __CreateInstance = function() return "" end }
function Inner.DoUpdate(widget)
    innerFrames = innerFrames + 1
    churn(inner)
    innerAt30, innerMost = measure(innerFrames, innerAt30, innerMost)
    if innerFrames == 300 then
        inner.EndModal(9)
    end
    return true
end

Outer = { __CreateInstance = function() return "" end }
function Outer.DoUpdate(widget)
    outerFrames = outerFrames + 1
    churn(outer)
    if inside then
        return true
    end
    outerOwn = outerOwn + 1
    outerAt30, outerMost = measure(outerOwn, outerAt30, outerMost)
    if outerOwn == 40 then
        inside = true
        innerResult = outer.DoModal(inner)
        inside = false
    elseif outerOwn == 200 then
        outer.EndModal(3)
    end
    return true
end

for _, made in ipairs({ { outer, "outer", "Outer" }, { inner, "inner", "Inner" } }) do
    local widget = gui.CLuaWidget(made[2], 0, 0)
    widget.SetLua("main")
    widget.SetOverloadTable(made[3])
    made[1].AddWidget(gui.CWidgetPtrT(widget))
end

assert(main.DoModal(outer) == 3)
assert(innerResult == 9, "inner result: " .. tostring(innerResult))
assert(innerFrames == 300 and outerOwn == 200, "frames: " .. innerFrames .. ", " .. outerOwn)
assert(innerMost <= innerAt30 + 2, "waiting in the inner loop grew from " .. innerAt30 .. " to " .. innerMost)
assert(outerMost <= outerAt30 + 2, "waiting in the outer loop grew from " .. outerAt30 .. " to " .. outerMost)
assert(innerMost <= 100 and outerMost <= 100, "waiting: " .. innerMost .. ", " .. outerMost)
take_log()
