-- A widget let go of is no parent: its children's reports, focus requests and input go nowhere. Let
-- go of inside a running call it waits for the call's end to be deleted; meanwhile it is no more a
-- parent than once it is deleted. Every handler notes what it heard, and with what self.
local gui, core, misc = zq.gui, zq.core, zq.misc
local templates = core.CSettingsGroup("templates")

local documents = {}
local function load_document(text)
    local path = os.tmpname()
    local f = assert(io.open(path, "wb"))
    f:write('<?xml version="1.0"?><root>' .. text .. '</root>')
    f:close()
    local doc = core.CSettings()
    assert(doc.LoadXmlDirect(path))
    os.remove(path)
    documents[#documents + 1] = doc
    return doc.GetChildRef("window", true)
end

local function load_window(text)
    local window = gui.CWindowPtrT(gui.CWindow())
    window.Load(load_document(text), templates)
    window.UpdateLayout()
    return window
end

Heard = {}
local function hear(name)
    return function(self)
        Heard[#Heard + 1] = self and name or name .. " with self nil"
        return false
    end
end
local function table_of(handlers)
    handlers.__CreateInstance = function() return "" end
    return handlers
end
Holder = table_of({ OnChildAction = hear("holder") })
WindowTable = table_of({ OnChildAction = hear("window") })
Trigger = table_of({})
Front = table_of({})
Behind = table_of({ OnMouseDown = hear("behind") })

local reports = '<window id="w" lua="main" on_action_script="OnAction" width="300" height="200">'
    .. '<button_widget id="press" width="40" height="20"/>'
    .. '<lua_widget id="holder" lua="main" lua_overload_table="Holder" width="200" height="100">'
    .. '<slider_widget id="slider" width="100"/></lua_widget></window>'

-- (a) A report: the window's action script, run by its button's report, empties the window, then
-- sets the slider it kept, whose Lua widget the window let go of.
function OnAction(window, action)
    if action == "pressed" then
        Action()
    end
end
local function press()
    local button = Win.GetWidget("press", true)
    button.OnChildAction("pressed", button)
end
Action = function()
    Win.RemoveAllWidgets()
    collect()
    Slider.SetValue(0, true)
end
Win = load_window(reports)
Slider = __cast(Win.GetWidget("slider", true), "zq.gui.CSliderWidget")
press()
assert(#Heard == 0, "a report: " .. table.concat(Heard, ", "))
-- The same two calls at the top level, where the Lua widget is deleted at once.
Win = load_window(reports)
Slider = __cast(Win.GetWidget("slider", true), "zq.gui.CSliderWidget")
Win.RemoveAllWidgets()
collect()
Slider.SetValue(0, true)
assert(#Heard == 0, "a report outside a call: " .. table.concat(Heard, ", "))
Win, Slider = nil, nil
collect()

-- (b) A focus request: a handler run by a call on a widget of the window lets go of the window (the
-- script's userdata holds it alone, and gives it up at once), then an edit field of it asks for the
-- focus.
Trigger.OnMouseDown = function()
    Heard = {}
    free(Win)
    Win = nil
    collect()
    Edit.SetChildFocused(Edit.get())
    return false
end
Win = gui.CWindow()
Win.Load(load_document('<window id="w" lua="main" lua_overload_table="WindowTable" width="300" height="200">'
    .. '<edit_widget id="edit" width="50" height="20"/>'
    .. '<lua_widget id="trigger" lua="main" lua_overload_table="Trigger" width="50" height="50"/></window>'), templates)
Edit = Win.GetWidget("edit", true)
local trigger = Win.GetWidget("trigger", true)
-- Nothing but Win holds the window when the call begins.
collect()
trigger.OnMouseDown(misc.IntVector(1, 1), 1, 0, false)
trigger = nil
assert(#Heard == 0, "focus: " .. table.concat(Heard, ", "))
Edit = nil
collect()

-- (c) Input: a click handed to the window's children; the one in front lets go of the window, and the
-- one behind it hears nothing of that click.
Front.OnMouseDown = function()
    Heard = {}
    free(Win)
    collect()
    return false
end
Win = gui.CWindow()
Win.Load(load_document('<window id="w" width="300" height="200">'
    .. '<lua_widget id="behind" lua="main" lua_overload_table="Behind" abs_pos="true" x="100" y="100" width="50" '
    .. 'height="50"/>'
    .. '<lua_widget id="front" lua="main" lua_overload_table="Front" abs_pos="true" x="100" y="100" width="50" '
    .. 'height="50"/></window>'), templates)
collect()
-- A method of the window's own class: the call holds no view of it through a base class.
Win.SuperOnMouseDown(misc.IntVector(110, 110), 1, 0, false)
assert(#Heard == 0, "input: " .. table.concat(Heard, ", "))
Win = nil
collect()

-- (d) A walk: the window's update reaches a Lua widget that empties the window, then sets the slider
-- it kept; the walk was to reach the slider's Lua widget next, and lets go of it with the window.
Trigger.DoUpdate = function()
    Heard = {}
    Win.RemoveAllWidgets()
    collect()
    Slider.SetValue(0, true)
    return false
end
Win = load_window('<window id="w" lua="main" width="300" height="200">'
    .. '<lua_widget id="trigger" lua="main" lua_overload_table="Trigger" width="10" height="10"/>'
    .. '<lua_widget id="holder" lua="main" lua_overload_table="Holder" width="200" height="100">'
    .. '<slider_widget id="slider" width="100"/></lua_widget></window>')
Slider = __cast(Win.GetWidget("slider", true), "zq.gui.CSliderWidget")
Slider.SetValue(5, false)
Win.Update()
assert(#Heard == 0, "a walk: " .. table.concat(Heard, ", "))
Trigger.DoUpdate = nil
Win, Slider = nil, nil
collect()

-- A widget a script keeps after its parent was let go of goes into another parent at once, and stays
-- there when the one let go of is deleted.
Win = load_window(reports)
Slider = __cast(Win.GetWidget("slider", true), "zq.gui.CSliderWidget")
Other = load_window('<window id="other" lua="main" on_action_script="HeardInOther" width="300" height="200"/>')
function HeardInOther()
    Heard[#Heard + 1] = "other"
end
Action = function()
    Win.RemoveAllWidgets()
    collect()
    Other.AddWidget(Slider)
    Slider.SetValue(0, true)
end
press()
Slider.SetValue(0, true)
assert(table.concat(Heard, ", ") == "other, other", "moved: " .. table.concat(Heard, ", "))
Win, Slider, Other, Action = nil, nil, nil, nil
collect()
