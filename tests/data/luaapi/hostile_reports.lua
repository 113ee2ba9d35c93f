-- A widget's report goes up through its parents, each of which may handle it on its way (an edit
-- field, a combo box, a tab, a table) and go on after its parents' handlers.
-- Here the window's handler lets go of every widget while the report is under way, and only the
-- child that reports is held, as by a script: each parent lives through its own handling.
local gui, core = zq.gui, zq.core

local doc = core.CSettings()
assert(doc.LoadXml("properties/guitemplates.xml") and doc.LoadXml("properties/gui.xml"))
local templates = doc.GetChild("GUITemplates", false)
local element = doc.GetChild("gui", false).GetChildByAttributeRef("window", "id", "gallery", false)
assert(element, "the sample's gallery window")

-- The window's handler table, named by the gallery's element, and its Lua widget's.
local armed, heard
Gallery = {}
function Gallery.OnChildAction(window, action, sender)
    if armed then
        armed = false
        heard = action
        window.RemoveAllWidgets()
        collect()
    end
    return true
end
GalleryCounter = { __CreateInstance = function() return "" end }

-- The widget, and the report its first child makes: one the widget reads on after its parents.
local reports = {
    { "name_edit", "value_changed" },
    { "colour_combo", "pressed" },
    { "extra_tabs", "pressed" },
    { "records_table", "value_changed" },
}
for _, report in ipairs(reports) do
    local id, action = report[1], report[2]
    local window = gui.CWindowPtrT(gui.CWindow())
    window.Load(element, templates)
    local widget = window.GetWidget(id, true)
    assert(widget.get(), id)
    local it = widget.GetWidgets()
    assert(not it.IsEnd(), id .. " has children")
    local child = it.Get()
    it, widget = nil, nil
    collect()
    armed, heard = true, nil
    child.OnChildAction(action, child)
    assert(heard == action, id .. ": the report reached the window, heard " .. tostring(heard))
    assert(not found(window, id), id .. ": the handler let go of it")
    child, window = nil, nil
    collect()
end
