-- A widget's load runs scripts (the Load handlers of the lua_widgets it makes, a Lua widget's own),
-- and a handler may load again a widget whose load is in progress: its own widget, its window, the
-- table its cell is in, the scene widget whose close button it is part of. Each way in is refused with
-- a report (the load would start over under the one in progress), and the load in progress goes on to
-- the widgets after the handler's.
local gui, core = zq.gui, zq.core

local node, add = settings_node, add_node
local function reloader(id)
    return node("lua_widget", { id = id, lua = "main", lua_overload_table = "Reloader" })
end
local templates = core.CSettingsGroup("GUITemplates")

local function windowElement(id)
    local element = node("window", { id = id })
    add(element, reloader("first"))
    for i = 1, 3 do
        add(element, node("label_widget", { id = "after" .. i }))
    end
    return element
end
local function rowElement(content)
    local row = node("row")
    add(add(row, node("cell")), content)
    add(row, node("cell"))
    return row
end
-- Three rows; the handler sits in the second.
local function tableElement()
    local element = node("table_widget", { id = "t" })
    local rows = add(element, node("rows"), "rows")
    for i = 1, 3 do
        add(rows, rowElement(i == 2 and reloader("in_cell") or node("label_widget", { id = "cell" .. i })))
    end
    return element
end
-- The close button of a scene widget is loaded from the scene widget's template.
local sceneTemplates = node("GUITemplates")
local closeTemplate = add(sceneTemplates, node("scene_widget_template", { id = "framed", background = "puff" }))
add(closeTemplate, reloader("in_button"))
local sceneElement = node("scene_widget", { id = "scene", show_border = "true", scene_widget_template = "framed" })

local function rows(t)
    return t.GetCellsCount().Y
end
-- What the case loads, with what, and the element its handler loads it from again.
local target, element
local function loadWindow()
    target, element = gui.CWindow(zq.graphics.CImage("puff"), ""), windowElement("w")
    target.Load(element, templates)
    return found(target, "first") and found(target, "after1") and found(target, "after3")
end
local function loadTable()
    target, element = gui.CTableWidget("t", 0, 0), tableElement()
    target.Load(element, templates)
    return rows(target) == 3 and found(target, "cell3")
end
local function loadRow()
    target, element = gui.CTableWidget("t", 0, 0), rowElement(reloader("in_cell"))
    target.LoadRow(element, templates)
    return rows(target) == 1 and found(target, "in_cell")
end
local function loadScene()
    target, element = qe.CSceneWidget(), sceneElement
    target.Load(element, sceneTemplates)
    local button = target.GetCloseButton()
    return button ~= nil and found(button, "in_button") and found(target, "in_button")
end

local ways = {
    { "its window", loadWindow, function() target.Load(element, templates) end },
    {
        "its window, emptied first",
        loadWindow,
        function()
            target.RemoveAllWidgets()
            target.Load(windowElement("other"), templates)
        end,
    },
    { "itself, in a window", loadWindow, function(widget, own) widget.Load(own, templates) end },
    {
        "itself, loaded by the script",
        function()
            target, element = gui.CLuaWidget("lone", 0, 0), reloader("lone")
            target.Load(element, templates)
            return target.GetId().c_str() == "lone"
        end,
        function(widget, own) widget.Load(own, templates) end,
    },
    { "its table", loadTable, function() target.Load(element, templates) end },
    { "a row of its table, as the table loads", loadTable, function() target.LoadRow(rowElement(node("cell")), templates) end },
    { "a row of its table, as a row loads", loadRow, function() target.LoadRow(element, templates) end },
    { "the scene widget its close button belongs to", loadScene, function() target.Load(element, sceneTemplates) end },
    { "the close button it is part of", loadScene, function() target.GetCloseButton().Load(closeTemplate, sceneTemplates) end },
}

local runs, handler
Reloader = {}
Reloader.__CreateInstance = function()
    return "Reloader"
end
Reloader.Load = function(widget, own)
    runs = runs + 1
    handler(widget, own)
end
for _, way in ipairs(ways) do
    local name, load
    name, load, handler = way[1], way[2], way[3]
    runs = 0
    take_log()
    local whole = load()
    local heard = take_log()
    assert(heard:find("is loading; it is not loaded again meanwhile", 1, true), name .. ": " .. heard)
    assert(runs == 1, name .. ": the handler ran " .. runs .. " times")
    assert(whole, name .. ": the load did not go on to its end")
    target.UpdateLayout()
    target.Update()
end
target, element = nil, nil

-- A handler that removes a widget loaded before it in the same row takes the widget's box out of the
-- row, which is part of the window's layout while it is filled.
local row = node("window")
local hbox = add(row, node("hbox"))
add(hbox, node("label_widget", { id = "gone" }))
add(hbox, reloader("remover"))
add(hbox, node("label_widget", { id = "stays" }))
local window = gui.CWindow(zq.graphics.CImage("puff"), "")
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
