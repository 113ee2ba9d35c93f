-- A window's load lays out its children into a box, and a child's Load handler runs a script
-- meanwhile: loading the window again there is refused with a report (it would start the layout over
-- under the one in progress), and taking the window's widgets and box away does not take away the
-- box the load is filling. Either way the load goes on to the children after.
local gui, core = zq.gui, zq.core
local templates = core.CSettingsGroup("GUITemplates")

local function child(parent, name, values)
    local node = core.CSettingsGroup(name)
    for key, value in pairs(values) do
        node.AddValue(key, value)
    end
    parent.AddChild(core.SettingsGroupPtrT(node), "")
end
local function windowElement(id)
    local element = core.CSettingsGroup("window")
    element.AddValue("id", id)
    child(element, "lua_widget", { id = "first", lua = "main", lua_overload_table = "Reloader" })
    for i = 1, 3 do
        child(element, "label_widget", { id = "after" .. i })
    end
    return element
end

local element, other = windowElement("w"), windowElement("other")
local window
local handlers = {
    function() window.Load(element, templates) end,
    function()
        window.RemoveAllWidgets()
        window.Load(other, templates)
    end,
}
Reloader = {}
for _, handler in ipairs(handlers) do
    window = gui.CWindow(zq.graphics.CImage("puff"), "")
    -- What the handler's calls report (an error inside it would only be logged).
    local heard
    Reloader.Load = function()
        take_log()
        handler()
        heard = take_log()
    end
    window.Load(element, templates)
    assert(heard and heard:find("widget w is loading; it is not loaded again meanwhile", 1, true), heard)
    for _, id in ipairs({ "first", "after1", "after3" }) do
        assert(window.GetWidget(id, false).get() ~= nil, id)
    end
    window.UpdateLayout()
    window.Update()
end

-- A handler that removes a widget loaded before it in the same row takes the widget's box out of the
-- row, which is part of the window's layout while it is filled.
local row = core.CSettingsGroup("window")
local hbox = core.CSettingsGroup("hbox")
row.AddChild(core.SettingsGroupPtrT(hbox), "")
child(hbox, "label_widget", { id = "gone" })
child(hbox, "lua_widget", { id = "remover", lua = "main", lua_overload_table = "Reloader" })
child(hbox, "label_widget", { id = "stays" })
window = gui.CWindow(zq.graphics.CImage("puff"), "")
Reloader.__CreateInstance = function()
    return "Reloader"
end
Reloader.Load = function()
    window.RemoveWidget(window.GetWidget("gone", false))
    window.Update()
    collectgarbage()
    collectgarbage()
end
window.Load(row, templates)
assert(window.GetWidget("gone", false).get() == nil and window.GetWidget("stays", false).get() ~= nil)
window.SetSize(300, 100)
window.UpdateLayout()
window.Update()
Reloader = nil
