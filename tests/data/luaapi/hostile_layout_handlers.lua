-- A mini-game's handlers run inside the walks of its window: the layout asking its preferred size,
-- the input and the updates handed to the window's children. A handler that empties its window or
-- loads it again meanwhile leaves the walk on what it holds: no freed widget or layout box is
-- touched, and the window goes on with what the handler left.
local gui, core, misc = zq.gui, zq.core, zq.misc

local path = os.tmpname()
local f = assert(io.open(path, "wb"))
f:write('<?xml version="1.0"?><root><window id="w" width="400" height="300">'
    .. '<minigame_widget id="g" lua="main" on_load_script="L1Load" width="50" height="50"/>'
    .. '<minigame_widget id="h" lua="main" width="50" height="50"/></window></root>')
f:close()
local doc = core.CSettings()
doc.LoadXmlDirect(path)
os.remove(path)
local element, templates = doc.GetChildRef("window", true), core.CSettingsGroup("templates")

local win
local changes = {
    { "empties its window", function() win.RemoveAllWidgets() end, false },
    { "loads its window again", function() win.Load(element, templates) end, true },
}
-- The mini-game's handler, the setter that names it, the walk that calls it and the handler's answer.
local handlers = {
    { "preferred size", "SetOnPreferredSizeScriptName", function() win.UpdateLayout() end, misc.FloatVector(1, 1) },
    {
        "mouse down",
        "SetOnMouseDownScriptName",
        function() win.OnMouseDown(misc.IntVector(10, 10), 0, 0, false) end,
        false,
    },
    { "update", "SetOnUpdateScriptName", function() win.Update() end },
}
-- Armed for the walk under test only, not for the window's first layout.
local change, handler, calls, armed
function L1Load(game)
    game.SetGroupScriptName("")
    game[handler[2]]("L1Handler")
end
function L1Handler(game)
    if armed then
        calls = calls + 1
        if calls == 1 then
            change[2]()
        end
    end
    return handler[4]
end
for _, h in ipairs(handlers) do
    for _, c in ipairs(changes) do
        handler, change, calls, armed = h, c, 0, false
        local name = h[1] .. ", the handler " .. c[1]
        win = gui.CWindowPtrT(gui.CWindow())
        win.Load(element, templates)
        win.UpdateLayout()
        armed = true
        h[3]()
        armed = false
        assert(calls >= 1, name .. ": the handler did not run")
        assert(found(win, "g") == c[3] and found(win, "h") == c[3], name .. ": the window holds what the handler left")
        -- The window goes on with what the handler left.
        win.UpdateLayout()
        win.Update()
        collect()
    end
end
win = nil
collect()
