-- The engine calls a widget's handler in the host the widget names. A handler that has the engine
-- call a handler in another host nests one host deeper; each host counts only its own nesting, so
-- a ring of hosts nests as deep as the hosts allow together. Nesting stops at the same limit as a
-- script run from a script in another host: the call beyond it is refused with a report, and the
-- chain unwinds.
local count = 64
local hosts = {}
for i = 1, count do
    local host = zq.lua.CLua('ring' .. i, false)
    zq.lua.BindZQ(host)
    assert(host.Run("Ring = {} function Ring.OnMouseDown(widget, pos, button, modifiers, broadcast) " ..
                    "widget.SetOffset(widget.GetOffset().X + 1, 0) " ..
                    "widget.SetLua('ring" .. (i % count + 1) .. "') " ..
                    "return widget.OnMouseDown(pos, button, modifiers, broadcast) end"))
    hosts[i] = host
end
local widget = zq.gui.CLuaWidget('ring', 0, 0)
widget.SetLua('ring1')
widget.SetOverloadTable('Ring')
reported(function() widget.OnMouseDown(zq.misc.IntVector(1, 1), zq.gui.CBaseWidget.LeftButton, 0, false) end,
         'nested too deeply')
local depth = widget.GetOffset().X
assert(depth > 0 and depth <= 100, depth)
