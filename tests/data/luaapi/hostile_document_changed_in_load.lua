-- A load walks a document and runs the Load handlers of the lua_widgets it meets on the way; a
-- handler that takes its own element, and the element above it, out of the document and lets go of
-- both leaves the load reading nodes that are kept for it until it ends. The walk ends at the node
-- taken out (it has no siblings any more); what was loaded before it stays. A handler that lets go
-- of what the script gave the load leaves the load whole.
local gui, core = zq.gui, zq.core
local templates = core.CSettingsGroup("GUITemplates")

local node, add = settings_node, add_node
-- What the handler's element sits in, and what that sits in.
local holder, above
Taker = {}
function Taker.__CreateInstance()
    return "Taker"
end
function Taker.Load(widget, element)
    holder.RemoveChild(element)
    above.RemoveChild(holder)
    free(element)
    holder, above = nil, nil
    collectgarbage()
    collectgarbage()
end
local function taker(id)
    return node("lua_widget", { id = id, lua = "main", lua_overload_table = "Taker" })
end

-- A window's layout.
do
    local document = core.CSettings()
    local window = add(document, node("window", { id = "w" }))
    add(window, node("label_widget", { id = "before" }))
    add(window, taker("taker"))
    add(window, node("label_widget", { id = "after" }))
    holder, above = window, document
    local shown = gui.CWindow(zq.graphics.CImage("puff"), "")
    shown.Load(document.GetFirstChildRef(), templates)
    assert(found(shown, "before") and found(shown, "taker") and not found(shown, "after"))
    shown.UpdateLayout()
    shown.Update()
end

-- A table's row, loaded by a script: the handler sits in a cell, which it takes out of the row.
do
    local document = core.CSettings()
    local row = add(document, node("row"))
    local cell = add(row, node("cell"))
    add(cell, taker("in_cell"))
    add(row, node("cell", { flex = "2" }))
    local table = gui.CTableWidget("t", 0, 0)
    Taker.Load = function(widget, element)
        row.RemoveChild(cell)
        document.RemoveChild(row)
        free(cell)
        cell, row = nil, nil
        collectgarbage()
        collectgarbage()
    end
    table.LoadRow(document.GetFirstChildRef(), templates)
    assert(found(table, "in_cell"))
end

-- A tab's panel: the handler takes its tab out of the tabs.
do
    local element = node("tab_widget", { id = "tabs_widget" })
    local tabs = add(element, node("tabs"), "tabs")
    local tab = add(tabs, node("tab", { caption = "One" }))
    add(tab, taker("in_tab"))
    add(tabs, node("tab", { caption = "Two" }))
    Taker.Load = function()
        tabs.RemoveChild(tab)
        element.RemoveChild(tabs)
        free(tab)
        free(tabs)
        tab, tabs = nil, nil
        collectgarbage()
        collectgarbage()
    end
    local widget = gui.CTabWidget("tabs_widget", 0, 0)
    widget.Load(element, templates)
    assert(found(widget, "in_tab"))
end
-- What the script gave the load, let go of by a handler while the load reads it: a node of a document
-- and the document, a group the script made itself, a table's row.
do
    local given = {}
    Taker.Load = function()
        for _, group in ipairs(given) do
            free(group)
        end
        collectgarbage()
        collectgarbage()
    end
    local function windowElement(element)
        add(element, node("label_widget", { id = "before" }))
        add(element, taker("taker"))
        add(element, node("label_widget", { id = "after" }))
        return element
    end
    local document = core.CSettings()
    windowElement(add(document, node("window", { id = "w" })))
    local element = document.GetFirstChildRef()
    given = { element, document }
    local shown = gui.CWindow(zq.graphics.CImage("puff"), "")
    shown.Load(element, templates)
    assert(found(shown, "before") and found(shown, "after"))

    local own = windowElement(node("window", { id = "own" }))
    given = { own }
    shown = gui.CWindow(zq.graphics.CImage("puff"), "")
    shown.Load(own, templates)
    assert(found(shown, "taker") and found(shown, "after"))

    local row = node("row")
    add(add(row, node("cell")), taker("in_row"))
    add(row, node("cell"))
    given = { row }
    local table = gui.CTableWidget("t", 0, 0)
    table.LoadRow(row, templates)
    assert(found(table, "in_row"))
end
Taker = nil
