-- A script's own call enters the engine, which runs a handler that lets go of everything: the
-- window, the handler's own arguments (an explicit __gc), and collects. The engine code under way
-- below the handler reads on in what was let go of, which lives until the call returns; what the
-- call answers reads as nil when it names what was let go of.
local gui, core, misc = zq.gui, zq.core, zq.misc
local host = zq.lua.CLua.GetLua("main")

local doc = core.CSettings()
assert(doc.LoadXml("properties/guitemplates.xml") and doc.LoadXml("properties/gui.xml"))
local templates = doc.GetChild("GUITemplates", false)
local gallery = doc.GetChild("gui", false).GetChildByAttributeRef("window", "id", "gallery", false)

local armed, heard
local function let_go(...)
    if not armed then
        return false
    end
    armed = false
    heard = (heard or 0) + 1
    pcall(Win.RemoveAllWidgets)
    for i = 1, select("#", ...) do
        local value = select(i, ...)
        if type(value) == "userdata" then
            pcall(free, value)
        end
    end
    for _, name in ipairs({ "Win", "Widget", "Other" }) do
        if _G[name] then
            pcall(free, _G[name])
        end
        _G[name] = nil
    end
    collect()
    return false
end
Gallery = { __CreateInstance = function() return "" end, OnChildAction = let_go }
GalleryCounter = { __CreateInstance = function() return "" end, OnChildAction = let_go }

-- A window holding a Lua widget whose handler table is Gallery, holding the content given, with the
-- sample gallery's templates.
local function window_of(content)
    local path = os.tmpname()
    local f = assert(io.open(path, "wb"))
    f:write('<?xml version="1.0"?><root><window id="w" width="800" height="300">'
        .. '<lua_widget id="box" lua="main" lua_overload_table="Gallery" width="800" height="300">'
        .. content .. '</lua_widget></window></root>')
    f:close()
    local document = core.CSettings()
    assert(document.LoadXml("properties/guitemplates.xml") and document.LoadXmlDirect(path))
    os.remove(path)
    local window = gui.CWindowPtrT(gui.CWindow())
    window.Load(document.GetChildRef("window", true), document.GetChild("GUITemplates", false))
    window.UpdateLayout()
    return window
end

-- (a) Widgets that report straight to their parent, a Lua widget whose handler answers false, so
-- that the Lua widget passes the report on to its own parent after the handler.
local cell = '<cell><label_widget label_template="gallery_cell" text="A"/></cell>'
local reporters = {
    slider = '<slider_widget id="it" slider_template="gallery_slider" value="0.5" width="300"/>',
    check = '<checkbox_widget id="it" checkbox_template="gallery_check" text="Sound"/>',
    radio = '<radio_group_widget id="it" checkbox_template="gallery_check" columns_count="3"><named_object '
        .. 'name="buttons"><buttons><button caption="Easy"/><button caption="Hard"/></buttons></named_object>'
        .. '</radio_group_widget>',
    table = '<table_widget id="it" table_template="gallery_table" table_height="6" enable_selection="true" '
        .. 'width="348"><named_object name="rows"><rows><row>' .. cell .. cell .. '</row><row>' .. cell .. cell
        .. '</row><row>' .. cell .. cell .. '</row></rows></named_object></table_widget>',
    tabs = '<tab_widget id="it" tab_template="gallery_tabs"><named_object name="tabs"><tabs>'
        .. '<tab id="one" caption="One" width="100" height="100"/><tab id="two" caption="Two" width="100" '
        .. 'height="100"/></tabs></named_object></tab_widget>',
}
local reports = {
    { "slider", gui.CSliderWidget, function(w) w.SetValue(0.25, true) end },
    { "slider", gui.CSliderWidget, function(w) w.OnValueChanged() end },
    { "check", gui.CCheckboxWidget, function(w) w.Check(true, true) end },
    { "check", gui.CCheckboxWidget, function(w) w.OnCheckChanged() end },
    { "radio", gui.CRadioButtonGroupWidget, function(w) w.Check(1) end },
    { "radio", gui.CRadioButtonGroupWidget, function(w) w.OnChangeChecked() end },
    { "table", gui.CTableWidget, function(w) w.SelectRow(1) end },
    { "tabs", gui.CTabWidget, function(w) w.SelectPanel(1) end },
}
for _, report in ipairs(reports) do
    Win = window_of(reporters[report[1]])
    Widget = __cast(Win.GetWidget("it", true), report[2])
    assert(Widget, report[1])
    local w = Widget
    heard, armed = 0, true
    report[3](w)
    armed = false
    assert(heard == 1, report[1] .. ": the handler ran once, ran " .. heard)
    w = nil
    collect()
end

-- (b) The focus moved by the widget that takes it, while another has it: the losing widget reports
-- "lost_focus", and its handler lets the window go.
Win = window_of('<edit_widget id="e1" width="50" height="20"/><edit_widget id="e2" width="50" height="20"/>')
local e1, e2 = Win.GetWidget("e1", true), Win.GetWidget("e2", true)
e1.SetChildFocused(e1.get())
heard, armed = 0, true
e2.SetChildFocused(e2.get())
armed = false
assert(heard == 1, "lost_focus heard once")
e1, e2 = nil, nil
collect()

-- (c) A node added whose handler removes it and lets go of its handle: the call answers nil.
Win = gui.CWindowPtrT(gui.CWindow())
local tree = gui.CTreeWidget()
Win.AddWidget(gui.CWidgetPtrT(tree))
function OnTreeEvent(t, event, node, other)
    if armed and event == gui.CTreeWidget.EventNodeAdded then
        armed = false
        heard = heard + 1
        t.RemoveNode(node)
        free(node)
        free(t)
        pcall(free, Win)
        Win = nil
        collect()
    end
    return true
end
tree.SetEventHandler(host, "OnTreeEvent")
heard, armed = 0, true
local added = tree.AddNode(zq.graphics.CImage("puff"), "node", nil, 0, 0)
armed = false
assert(heard == 1 and added == nil, "the node removed by the handler is answered as nil")
tree, added = nil, nil
collect()

-- (d) A time line's key point pressed by the script's call, with and without Ctrl: the row reports
-- to the time line, whose frame report reaches the handler, which lets the window and the time line
-- go.
for _, modifiers in ipairs({ 0, 8 }) do
    Win = window_of('<time_line_widget id="timeline" abs_pos="true" width="600" height="200" length="10" '
        .. 'frames_per_second="10" step_line="5" font="main" keypoint_image="puff" anim_image_normal="puff" '
        .. 'anim_image_assigned="puff" anim_bar_image="puff" scale_bar_image="puff" thumb_image="puff">'
        .. '<button_widget id="button_close" abs_pos="true" width="20" height="20"/>'
        .. '<image_widget id="panel_labels" abs_pos="true" width="10" height="10"/>'
        .. '<image_widget id="panel_main" abs_pos="true" x="100" width="10" height="10">'
        .. '<image_widget id="panel_scale" abs_pos="true" width="10" height="30"/>'
        .. '<image_widget id="panel_animations" abs_pos="true" width="10" height="10"/></image_widget>'
        .. '<image_widget id="panel_animation_bar" abs_pos="true" width="10" height="20"/>'
        .. '<named_object name="vertical_scroll"><vertical_scroll scroll_template="gallery_vscroll" width="16"/></named_object>'
        .. '<named_object name="horizontal_scroll"><horizontal_scroll scroll_template="gallery_hscroll" height="16"/>'
        .. '</named_object></time_line_widget>')
    local timeline = __cast(Win.GetWidget("timeline", true), gui.CTimeLineWidget)
    assert(timeline, "the time line")
    local bar = timeline.AddAnimationBar("lamp", 7)
    assert(bar, "its row")
    assert(bar.InsertKeyPoint(3, false, 0), "its key point")
    -- The key point as the widget it is, found among the window's widgets.
    local function find_key_point(widget)
        local it = widget.GetWidgets()
        while not it.IsEnd() do
            local child = it.Get()
            if child.GetId().c_str() == "keypoint" then
                return child
            end
            local inner = find_key_point(child)
            if inner then
                return inner
            end
            it.Next()
        end
    end
    local kp = find_key_point(Win.get())
    assert(kp, "the key point among the window's widgets")
    bar = nil
    Win.UpdateLayout()
    Other, timeline = timeline, nil
    heard, armed = 0, true
    kp.OnMouseDown(misc.IntVector(2, 2), 0, modifiers, false)
    armed = false
    assert(heard == 1, "the key point's frame report heard once with modifiers " .. modifiers)
    kp = nil
    collect()
end
