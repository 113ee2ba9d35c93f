-- A method's object given up by the script (an explicit __gc) from a handler the method runs: the
-- method goes on with its object whole, the script finds it gone from then on, and it goes once
-- the method ends.
local core, gui = zq.core, zq.gui
local templates = core.CSettingsGroup("GUITemplates")

-- A node holding one lua_widget that runs the handler table GcInLoad.
local function holding(name, id)
    local node = core.CSettingsGroup(name)
    node.AddValue("id", id)
    local lw = core.CSettingsGroup("lua_widget")
    lw.AddValue("id", "c" .. id)
    lw.AddValue("lua", "main")
    lw.AddValue("lua_overload_table", "GcInLoad")
    node.AddChild(core.SettingsGroupPtrT(lw), "")
    return node
end

GcInLoad = { __CreateInstance = function() return "GcInLoad" end }

-- The object, and the call that loads the lua_widget.
local cases = {
    table = {
        make = function() return gui.CTableWidget("t", 0, 0) end,
        call = function(t)
            local row = core.CSettingsGroup("row")
            row.AddChild(core.SettingsGroupPtrT(holding("cell", "1")), "")
            t.LoadRow(row, templates)
        end,
    },
    radio = {
        make = function() return gui.CRadioButtonGroupWidget("", "", nil, "r", 0, 0) end,
        call = function(r) r.Load(holding("radio_group", "r"), templates) end,
    },
    window = {
        make = function() return gui.CWindow(zq.graphics.CImage("puff"), "") end,
        call = function(w) w.Load(holding("window", "w"), templates) end,
    },
}

for name, case in pairs(cases) do
    local object = case.make()
    local seen
    GcInLoad.Load = function()
        free(object)
        collectgarbage()
        seen = take_log()
        refused(function() return object.GetId() end, "is gone")
    end
    case.call(object)
    assert(seen, name .. ": the handler ran")
    refused(function() return object.GetId() end, "is gone")
    collect()
end

-- A call on a view whose tie to its original the script cut (debug.setfenv), the original then
-- collected while the call runs: the call still counts itself in the original's holder, which is kept
-- for it, and no later object's holder takes its place (their own __gc would wait for that call).
local window = gui.CWindow(zq.graphics.CImage("puff"), "")
window.Load(holding("window", "v"), templates)
local view = __cast_unsafe(window, "zq.gui.CBaseWidget")
local made = {}
GcInLoad.Load = nil
GcInLoad.DoUpdate = function()
    GcInLoad.DoUpdate = nil
    debug.setfenv(view, {})
    window = nil
    collectgarbage()
    collectgarbage()
    for i = 1, 200 do
        made[i] = core.CSettingsGroup("g")
    end
    return false
end
view.Update()
local before = live("groups")
for i = 1, 200 do
    free(made[i])
end
made = nil
collect()
assert(live("groups") == before - 200, before - live("groups"))
view = nil
GcInLoad = nil
collect()
