-- Every method the binding exports for each widget a layout can name (the rows in Exported, made
-- by the test from the binding's own records), called on a widget in a window whose handlers let go
-- of everything they can while the call runs: the window's widgets, every value the handler is
-- given, and every handle the script has. The widget sits in a Lua widget whose handlers take every
-- report, focus change and input; beside it an edit field that has the focus; a tree's events, a
-- mini-game's scripts and a time line's frames come to the same handler. Each method is called with
-- arguments made from its signature, once with the first index and once with the second.
--
-- Then each method once more with handlers that change the widget under the call rather than let go
-- of it: they load the widget again with more children and longer names, load its window again with
-- a longer action script, give a mini-game's scripts longer names, and raise an error without a text
-- (a table, true, a userdata), which the engine reports naming the script it called.
local gui, core, misc = zq.gui, zq.core, zq.misc
local host = zq.lua.CLua.GetLua("main")

-- The sample's templates: a tree needs its template's font.
local template_document = core.CSettings()
assert(template_document.LoadXml("properties/guitemplates.xml"))
local templates = template_document.GetChild("GUITemplates", false)
local attributes = { tree_widget = ' tree_template="gallery_tree"' }

-- Names longer than a string keeps in place, so that a name replaced is freed; each load again
-- gives longer ones.
local long = string.rep("a_longer_name_", 2)
local longer = string.rep("a_much_longer_name_", 3)

-- What a widget of the type holds: its list (buttons, tabs, rows, texts) or children, n of them
-- named after name. Loaded again, it holds more, with longer names.
local function content(type, n, name)
    local children = {}
    for i = 1, n do
        children[i] = '<lua_widget id="' .. name .. i .. '" lua="main" lua_overload_table="Box" width="8" height="8"/>'
    end
    children = table.concat(children)
    local function repeated(text, n)
        return string.rep(text, n)
    end
    if type == "radio_group_widget" then
        return '<named_object name="buttons"><buttons>' .. repeated('<button caption="' .. name .. '"/>', 2 * n + 1)
            .. '</buttons></named_object>'
    elseif type == "tab_widget" then
        return '<named_object name="tabs"><tabs>'
            .. repeated('<tab caption="' .. name .. '" width="60" height="40">' .. children .. '</tab>', n + 1)
            .. '</tabs></named_object>'
    elseif type == "table_widget" then
        return '<named_object name="rows"><rows>'
            .. repeated('<row>' .. repeated('<cell><label_widget text="' .. name .. '"/></cell>', 3) .. '</row>', 2 * n + 1)
            .. '</rows></named_object>'
    elseif type == "list_widget" or type == "combobox_widget" then
        return '<named_object name="strings"><strings>' .. repeated('<string text="' .. name .. '"/>', 3 * n)
            .. '</strings></named_object>'
    end
    return children
end

local function load_document(text, name)
    local path = os.tmpname()
    local f = assert(io.open(path, "wb"))
    f:write('<?xml version="1.0"?><root>' .. text .. '</root>')
    f:close()
    local doc = core.CSettings()
    assert(doc.LoadXmlDirect(path), text)
    os.remove(path)
    return { doc, doc.GetChildRef(name, true) }
end

-- The window a row's widget is called in, and what a changing handler loads it and the widget
-- from again. The window runs its action script for the reports its Lua widget passes on.
local function window_text(type, script, children)
    return '<window id="w" lua="main" on_action_script="' .. script .. '" width="400" height="300">'
        .. '<lua_widget id="box" lua="main" lua_overload_table="Box" width="300" height="200">'
        .. '<edit_widget id="sib" width="50" height="20"/>'
        .. '<' .. type .. ' id="obj" lua="main"' .. (attributes[type] or "") .. ' width="100" height="60">' .. children
        .. '</' .. type .. '>'
        .. '</lua_widget></window>'
end
local documents = {}
local function element_for(type)
    if not documents[type] then
        documents[type] = {
            window = load_document(window_text(type, "ActionScript_" .. long, content(type, 1, long)), "window"),
            window_again = load_document(window_text(type, "ActionScript_" .. longer, content(type, 4, longer)),
                "window"),
            again = load_document('<' .. type .. ' id="obj_' .. longer .. '" lua="main"' .. (attributes[type] or "")
                .. ' on_load_script="LoadScript_' .. longer .. '" width="120" height="70">' .. content(type, 4, longer)
                .. '</' .. type .. '>', type),
        }
    end
    return documents[type].window[2]
end

-- The row under way, whether its handler may act yet, and the rows whose call ran it. The mode
-- says what the handler does: "let_go" or "change".
local current, armed, mode
Reached = {}
ReachedByChange = {}

local function let_go_of(value)
    if type(value) == "userdata" then
        pcall(free, value)
    end
end

-- Lets go of everything, then answers what a handler that did not take the event answers.
function LetGo(...)
    if not armed then
        return false
    end
    armed = false
    Reached[current] = true
    if Win then
        pcall(Win.RemoveAllWidgets)
    end
    for i = 1, select("#", ...) do
        let_go_of((select(i, ...)))
    end
    for _, name in ipairs({ "Win", "Holder", "Obj", "Sib", "View" }) do
        let_go_of(_G[name])
        _G[name] = nil
    end
    collect()
    return false
end

-- Loads the widget under the call and its window again, with more children and longer names, gives
-- a mini-game's scripts longer names, then raises an error that has no text.
local errors = { function() return {} end, function() return true end, function() return misc.IntVector(1, 2) end }
local raised = 0
function Change()
    if not armed then
        return false
    end
    armed = false
    ReachedByChange[current] = true
    local loaded = documents[MadeFor]
    if Obj and Obj.get() then
        pcall(Obj.Load, loaded.again[2], templates)
    end
    if Win then
        pcall(Win.Load, loaded.window_again[2], templates)
    end
    local game = View and __cast(View, "vminigames.CMiniGameWidget")
    if game then
        for _, setter in ipairs({ "SetOnMouseDownScriptName", "SetOnMouseUpScriptName", "SetOnUpdateScriptName",
            "SetOnEndGameScriptName", "SetOnPreferredSizeScriptName", "SetOnChildActionScriptName" }) do
            if game[setter] then
                pcall(game[setter], "ChangeScript_" .. longer)
            end
        end
        pcall(game.SetOnLoadScriptName, "LoadScript_" .. longer, "main")
    end
    raised = raised % #errors + 1
    error(errors[raised]())
end
-- The names the changing handler goes by, the names given to it the first time and again.
for _, name in ipairs({ "ActionScript_" .. long, "ActionScript_" .. longer, "ChangeScript_" .. long,
    "ChangeScript_" .. longer, "LoadScript_" .. long, "LoadScript_" .. longer }) do
    _G[name] = function(...) return Change(...) end
end

-- What the row's events are routed to in the mode.
local function handler_name()
    return mode == "change" and "ChangeScript_" .. long or "LetGo"
end

local function Handle(...)
    if mode == "change" then
        return Change(...)
    end
    return LetGo(...)
end

Box = { __CreateInstance = function() return "" end }
for _, name in ipairs({ "OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp",
    "OnDoubleClick", "OnMouseWheel", "DoDraw", "DoUpdate" }) do
    Box[name] = Handle
end
-- A report that changes the widget goes on to the window, whose action script changes it.
function Box.OnChildAction(...)
    if mode == "change" then
        return false
    end
    return LetGo(...)
end

-- Values for a parameter's type, as its signature names it; nil for a type no script can make here.
-- For a changing handler the first text names it (a script's name) and the others name the host.
local function value_for(param, second, texts)
    param = param:gsub("^const ", ""):gsub("[&*]$", "")
    if param == "int" or param == "unsigned" or param:find("::") then
        return second and 1 or 0
    elseif param == "float" then
        return 1
    elseif param == "bool" then
        return true
    elseif param == "char" or param == "std.string" or param == "std.wstring" then
        if mode == "change" then
            return texts == 1 and "ChangeScript_" .. long or "main"
        end
        return second and "pressed" or "value_changed"
    elseif param == "zq.StringA88" then
        return second and "sib" or "obj"
    elseif param == "zq.misc.IntVector" then
        return misc.IntVector(2, 2)
    elseif param == "zq.misc.FloatVector" then
        return misc.FloatVector(1, 1)
    elseif param == "zq.core.CSettingsGroup" then
        return Element
    elseif param == "zq.lua.CLua" then
        return host
    elseif param:find("^zq%.gui%.CWidget") then
        -- The widget itself, or the one beside it.
        return second and Sib or Obj
    elseif param == "zq.gui.CTreeWidget.CNode" then
        return nil
    elseif param == "zq.graphics.CImage" then
        return zq.graphics.CImage("puff")
    end
    local class = param
    local ok, made = pcall(function() return loadstring("return " .. class .. "()")() end)
    return ok and made or nil
end

local function arguments_for(signature, second)
    local args, n, texts = {}, 0, 0
    for param in signature:gmatch("[^,]+") do
        n = n + 1
        param = param:gsub("^%s+", ""):gsub("%s+$", "")
        if param:find("string") or param:find("char") then
            texts = texts + 1
        end
        args[n] = value_for(param, second, texts)
    end
    return args, n
end

-- What routes the widget's own events to the handler: a tree's handler, a mini-game's scripts. For a
-- changing handler, the widget's children also report to the Lua widget beside it (a radio group's
-- buttons, which the group still checks and unchecks).
local function route_events(view)
    local tree = __cast(view, "zq.gui.CTreeWidget")
    if tree then
        tree.SetEventHandler(host, handler_name())
    end
    local game = __cast(view, "vminigames.CMiniGameWidget")
    if game then
        for _, setter in ipairs({ "SetOnMouseDownScriptName", "SetOnMouseUpScriptName", "SetOnUpdateScriptName",
            "SetOnEndGameScriptName", "SetOnPreferredSizeScriptName", "SetOnChildActionScriptName" }) do
            if game[setter] then
                pcall(game[setter], handler_name())
            end
        end
    end
    if mode == "change" and Holder and Holder.get() then
        local children = {}
        local it = view.GetWidgets()
        while not it.IsEnd() do
            children[#children + 1] = it.Get()
            it.Next()
        end
        it = nil
        for _, child in ipairs(children) do
            pcall(view.RemoveWidget, child)
        end
        pcall(view.Update)
        for _, child in ipairs(children) do
            pcall(Holder.AddWidget, child)
        end
    end
end

-- Calls the row's method on View, its events routed to LetGo, armed for the call alone.
local function call_row(row, second)
    route_events(View)
    local args, n = arguments_for(row.signature, second)
    local method = View[row.method]
    armed = true
    pcall(method, unpack(args, 1, n))
    armed = false
end

-- A window is made anew for a row when the last call's handler let go of it (or of its widget), or
-- changed it, or when the row is of another kind of widget.
local calls = 0
local function open_for(row)
    if MadeFor == row.type and mode == "let_go" and Win and Obj and Obj.get() then
        return
    end
    for _, name in ipairs({ "Win", "Holder", "Obj", "Sib", "View" }) do
        _G[name] = nil
    end
    collect()
    MadeFor = row.type
    Element = element_for(row.type)
    Win = gui.CWindowPtrT(gui.CWindow())
    Win.Load(Element, templates)
    Win.UpdateLayout()
    Holder = Win.GetWidget("box", true)
    Sib = Win.GetWidget("sib", true)
    -- The Lua widget's other child: a widget whose load stopped early (a tree without its font) has
    -- no id.
    local it = Holder.GetWidgets()
    while not it.IsEnd() do
        if tostring(it.Get().GetId()) ~= "sib" then
            Obj = gui.CWidgetPtrT(it.Get())
        end
        it.Next()
    end
end
local passes = { { "let_go", false }, { "let_go", true }, { "change", true } }
for _, row in ipairs(Exported) do
    for _, pass in ipairs(passes) do
        local second
        mode, second = pass[1], pass[2]
        current = row.class .. "." .. row.method
        open_for(row)
        View = Obj and Obj.get() and __cast(Obj, row.class)
        if View then
            pcall(Sib.SetChildFocused, Sib.get())
            call_row(row, second)
            calls = calls + 1
        end
        View = nil
        -- Calls refused for their arguments are reported, as they should be.
        take_log()
    end
end
for _, name in ipairs({ "Win", "Holder", "Obj", "Sib", "View", "Element" }) do
    _G[name] = nil
end
collect()
mode = "let_go"

-- The same on the sample's gallery window, whose widgets have their content (a table's rows, a
-- tab's panels, a radio group's buttons, a slider and a check box inside a tab): each widget of it,
-- found by its place, with every method of every class it is one of. The window's own handler
-- table is Gallery.
local doc = core.CSettings()
assert(doc.LoadXml("properties/guitemplates.xml") and doc.LoadXml("properties/gui.xml"))
local gallery_templates = doc.GetChild("GUITemplates", false)
local gallery = doc.GetChild("gui", false).GetChildByAttributeRef("window", "id", "gallery", false)
assert(gallery, "the sample's gallery window")
Gallery = { __CreateInstance = function() return "" end }
GalleryCounter = { __CreateInstance = function() return "" end }
for name, handler in pairs(Box) do
    if name ~= "__CreateInstance" then
        Gallery[name] = handler
        GalleryCounter[name] = handler
    end
end

local function child_at(widget, index)
    local it, i = widget.GetWidgets(), 1
    while not it.IsEnd() do
        if i == index then
            return it.Get()
        end
        i = i + 1
        it.Next()
    end
end

local function open_gallery()
    Win = gui.CWindowPtrT(gui.CWindow())
    Win.Load(gallery, gallery_templates)
    Win.UpdateLayout()
end

local methods, seen = {}, {}
for _, row in ipairs(Exported) do
    local key = row.class .. "." .. row.method .. "(" .. row.signature .. ")"
    if not seen[key] then
        seen[key] = true
        methods[#methods + 1] = row
    end
end

-- Every widget's place (the child indices from the window down) with the methods its own classes
-- add to those every widget has, which the first part called on every kind of widget.
local common = { ["zq.gui.CWidget"] = true, ["zq.gui.CBaseWidget"] = true }
local places = {}
local function walk(widget, place)
    local it, i = widget.GetWidgets(), 1
    while not it.IsEnd() do
        local here = { unpack(place) }
        here[#here + 1] = i
        local child = it.Get()
        local own = {}
        for _, row in ipairs(methods) do
            if not common[row.class] and __cast(child, row.class) then
                own[#own + 1] = row
            end
        end
        places[#places + 1] = { place = here, methods = own }
        walk(child, here)
        i = i + 1
        it.Next()
    end
end
open_gallery()
walk(Win.get(), {})
Win = nil
collect()
assert(#places > 10, "the gallery's widgets")

local gallery_calls = 0
for _, entry in ipairs(places) do
    local place = entry.place
    for _, row in ipairs(entry.methods) do
        open_gallery()
        local widget = Win.get()
        for _, index in ipairs(place) do
            widget = widget and child_at(widget, index)
        end
        View = widget and __cast(widget, row.class)
        widget = nil
        if View then
            current = row.class .. "." .. row.method
            call_row(row, true)
            gallery_calls = gallery_calls + 1
        end
        Win, View = nil, nil
        collect()
        take_log()
    end
end
assert(calls > 0 and gallery_calls > 0)
