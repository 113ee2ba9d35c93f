-- Every method the binding exports for each widget a layout can name (the rows in Exported, made
-- by the test from the binding's own records), called on a widget in a window whose handlers let go
-- of everything they can while the call runs: the window's widgets, every value the handler is
-- given, and every handle the script has. The widget sits in a Lua widget whose handlers take every
-- report, focus change and input; beside it an edit field that has the focus; a tree's events, a
-- mini-game's scripts and a time line's frames come to the same handler. Each method is called with
-- arguments made from its signature, once with the first index and once with the second.
local gui, core, misc = zq.gui, zq.core, zq.misc
local host = zq.lua.CLua.GetLua("main")

local templates = core.CSettingsGroup("templates")
local documents = {}
local function element_for(type)
    if not documents[type] then
        local path = os.tmpname()
        local f = assert(io.open(path, "wb"))
        f:write('<?xml version="1.0"?><root><window id="w" width="400" height="300">'
            .. '<lua_widget id="box" lua="main" lua_overload_table="Box" width="300" height="200">'
            .. '<edit_widget id="sib" width="50" height="20"/>'
            .. '<' .. type .. ' id="obj" lua="main" width="100" height="60"/>'
            .. '</lua_widget></window></root>')
        f:close()
        local doc = core.CSettings()
        assert(doc.LoadXmlDirect(path), type)
        os.remove(path)
        documents[type] = { doc, doc.GetChildRef("window", true) }
    end
    return documents[type][2]
end

-- The row under way, whether its handler may let go yet, and the rows whose call ran it.
local current, armed
Reached = {}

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

Box = { __CreateInstance = function() return "" end }
for _, name in ipairs({ "OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp",
    "OnDoubleClick", "OnMouseWheel", "OnChildAction", "DoDraw", "DoUpdate" }) do
    Box[name] = LetGo
end

-- Values for a parameter's type, as its signature names it; nil for a type no script can make here.
local function value_for(param, second)
    param = param:gsub("^const ", ""):gsub("[&*]$", "")
    if param == "int" or param == "unsigned" or param:find("::") then
        return second and 1 or 0
    elseif param == "float" then
        return 1
    elseif param == "bool" then
        return true
    elseif param == "char" or param == "std.string" or param == "std.wstring" then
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
    local args, n = {}, 0
    for param in signature:gmatch("[^,]+") do
        n = n + 1
        args[n] = value_for(param:gsub("^%s+", ""):gsub("%s+$", ""), second)
    end
    return args, n
end

-- What routes the widget's own events to LetGo: a tree's handler, a mini-game's scripts.
local function route_events(view)
    local tree = __cast(view, "zq.gui.CTreeWidget")
    if tree then
        tree.SetEventHandler(host, "LetGo")
    end
    local game = __cast(view, "vminigames.CMiniGameWidget")
    if game then
        for _, setter in ipairs({ "SetOnMouseDownScriptName", "SetOnMouseUpScriptName", "SetOnUpdateScriptName",
            "SetOnEndGameScriptName", "SetOnPreferredSizeScriptName" }) do
            if game[setter] then
                pcall(game[setter], "LetGo")
            end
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
-- when the row is of another kind of widget.
local calls, made_for = 0, nil
local function open_for(row)
    if made_for == row.type and Win and Obj and Obj.get() then
        return
    end
    for _, name in ipairs({ "Win", "Holder", "Obj", "Sib", "View" }) do
        _G[name] = nil
    end
    collect()
    made_for = row.type
    Element = element_for(row.type)
    Win = gui.CWindowPtrT(gui.CWindow())
    Win.Load(Element, templates)
    Win.UpdateLayout()
    Holder = Win.GetWidget("box", true)
    Obj = Win.GetWidget("obj", true)
    Sib = Win.GetWidget("sib", true)
end
for _, row in ipairs(Exported) do
    for _, second in ipairs({ false, true }) do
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
