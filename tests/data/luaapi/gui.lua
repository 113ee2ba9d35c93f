-- zq.gui against a whole engine: a window with widgets built, searched, drawn and taken apart from
-- Lua, with the objects counted on the engine's side.
local gui = zq.gui
local misc = zq.misc
local app = zq.core.g_Application
local renderer = app.GetRenderer()

-- Constants.
assert(gui.ZQ_NONE == 0 and gui.ZQ_LEFT == 10000 and gui.ZQ_ESC == 10014 and gui.ZQ_OEM_2 == 10027)
for i = 1, 12 do
    assert(gui["ZQ_F" .. i] == 10014 + i, "ZQ_F" .. i)
end
assert(gui.JustifyLeft == -1 and gui.JustifyCenterH == 0 and gui.JustifyBottom == 1)
assert(gui.CWidget.FlagHidden == 1 and gui.CImageWidget.FlagHidden == gui.CBaseWidget.FlagHidden)
assert(gui.CWidget.LayerTop == 0 and gui.CWidget.LayerAlwaysOnTop == -1)
assert(gui.CWidget.BroadcastOnMouseWheel == 256 and gui.CWidget.AnchorBottom == 8)
assert(gui.CBaseWidget.MiddleButton == 2 and gui.CBaseWidget.AltPressed == 4)
assert(gui.CImageWidget.StretchNo == 3 and gui.CCursor.CursorNone == 5)
assert(type(gui.CBaseWidget.WidgetIteratorT) == "table" and type(gui.CBaseWidget.ConstWidgetIteratorT) == "table")

-- Classes scripts cannot make.
for _, name in ipairs({ "CBaseWidget", "CWidgetManager", "CCursor" }) do
    assert(not pcall(gui[name]), name .. " has no constructor")
end

-- Insets take left, top, right, bottom.
local insets = gui.FloatInsets(1, 2, 3, 4)
assert(insets.Left == 1 and insets.Top == 2 and insets.Right == 3 and insets.Bottom == 4)
local zero = gui.IntInsets()
assert(zero.Left == 0 and zero.Bottom == 0)
assert(gui.IntInsets(5, 6, 7, 8).Right == 7)

-- Effects and the cursor.
assert(gui.CEffect().IsDead() == false)
local cursor = gui.g_Cursor.Instance()
cursor.SetCursor(gui.CCursor.CursorHand)
assert(cursor.GetCursor() == 1)
cursor.HideCursor(true)
assert(cursor.IsHidden())
cursor.HideCursor(false)
assert(gui.g_Cursor.Instance().GetCursor() == 1)
assert(type(app.GetWidgetManager().GetKeyboardState()) == "number")

-- A window with widgets, built entirely from Lua.
local base = live("widgets")
local window = gui.CBaseWindowPtrT(gui.CBaseWindow("main"))
local panel = gui.CWidgetPtrT(gui.CounterWidget("panel"))
window.AddWidget(panel)
local font = app.GetFontManager().GetItem("main")
local label = gui.CLabelWidget(font, "AB", "caption", 0, 0)
panel.AddWidget(gui.CWidgetPtrT(label))
local picture = gui.CImageWidget("puff", "picture", gui.CWidget.LayerAlwaysOnTop, 0)
panel.AddWidget(gui.CImageWidgetPtrT(picture))
assert(picture.GetLayer() == gui.CWidget.LayerAlwaysOnTop)
assert(picture.GetImage().GetTextureSize().X == 16)
picture.SetStretchType(gui.CImageWidget.StretchNo)
assert(picture.GetStretchType() == 3)
label.SetText("BA")
assert(label.GetText().c_str() == "BA")
label.SetJustifications(gui.JustifyCenterH, gui.JustifyTop)
label.SetWordBreak(true)
label.SetFontScale(2)
panel.SetSize(200, 100)
panel.SetOffset(10, 20)
assert(panel.GetSize().X == 200 and panel.GetOffset().Y == 20)
assert(label.GetAbsPos(false).X == 10)
panel.SetInsets(gui.FloatInsets(1, 2, 3, 4))
assert(panel.GetInsets().Top == 2)
panel.AddFlags(gui.CBaseWidget.FlagDisabled)
panel.RemFlags(gui.CBaseWidget.FlagDisabled)
assert(panel.GetFlags() == 0)
panel.SetAnchors(gui.CWidget.AnchorLeft + gui.CWidget.AnchorTop)
assert(panel.GetAnchors() == 5)

-- Finding children: direct ones only, unless asked to search deeper.
assert(window.GetWidget("panel").GetId().c_str() == "panel")
assert(window.GetWidget("caption").get() == nil)
assert(window.GetWidget("caption", true).GetId().c_str() == "caption")
assert(label.GetParentWidget().GetId().c_str() == "panel")
local names = {}
local it = panel.GetWidgets()
while not it.IsEnd() do
    names[#names + 1] = it.Get().GetId().c_str()
    it.Next()
end
assert(#names == 2)
-- The iterator keeps the panel alive: dropped, so that the counts below see only the window's hold.
it = nil

-- A widget found as a CWidget converts to its own class, and to no other.
local found = window.GetWidget("caption", true)
assert(__cast(found, gui.CLabelWidget).GetText().c_str() == "BA")
assert(__cast(found, gui.CImageWidget) == nil)
assert(__cast(window.GetWidget("picture", true), gui.CImageWidget).GetStretchType() == 3)

-- The window draws its widgets through the renderer.
local before = live("draws")
window.Draw(renderer)
assert(live("draws") > before)
window.Update()

-- The engine holds what was added: the script's values may go.
assert(live("widgets") == base + 1)
panel = nil
collect()
assert(live("widgets") == base + 1)
assert(window.GetWidget("panel").GetId().c_str() == "panel")

-- A widget removed from its parent while the script holds it lives on, and goes once the script
-- drops it. Removal takes effect at the parent's next update, so handlers may remove themselves.
local kept = window.GetWidget("panel").get()
assert(window.RemoveWidget(kept) == true)
assert(window.RemoveWidget(kept) == true)
window.Update()
assert(window.GetWidget("panel").get() == nil)
assert(window.RemoveWidget(kept) == false)
collect()
assert(live("widgets") == base + 1)
assert(kept.GetId().c_str() == "panel")
kept = nil
collect()
assert(live("widgets") == base)

-- Made and dropped without ever reaching the engine: deleted at collection.
do
    local loose = gui.CounterWidget("loose")
    assert(live("widgets") == base + 1)
end
collect()
assert(live("widgets") == base)

-- The whole tree goes with the window.
window.AddWidget(gui.CWidgetPtrT(gui.CounterWidget("again")))
window.AddWidget(gui.CWidgetPtrT(gui.CounterWidget("more")))
assert(live("widgets") == base + 2)
window.RemoveAllWidgets()
window.Update()
collect()
assert(live("widgets") == base)
window.AddWidget(gui.CWidgetPtrT(gui.CounterWidget("last")))
-- A pointer of the derived class given where the base's pointer is taken: converted, not leaked.
window.AddWidget(gui.CounterWidgetPtrT(gui.CounterWidget("derived")))
assert(live("widgets") == base + 2)
window, label, picture, found, it = nil, nil, nil, nil, nil
collect()
assert(live("widgets") == base)

-- Effects reach the widget they are added to.
local w = gui.CWidget("moving", 0, 0)
w.AddEffect(gui.CPositionChangeEffectPtrT(gui.CPositionChangeEffect(misc.FloatVector(5, 6), 0, 0, nil)))
w.AddEffect(gui.CColorChangeEffectPtrT(gui.CColorChangeEffect(zq.graphics.Color(1, 2, 3), 0, 0, nil)))
w.Update()
w.Update()
assert(w.GetOffset().X == 5 and w.GetColor() == zq.graphics.Color(1, 2, 3))
local e = gui.CEffect()
e.SetDead(true)
assert(e.IsDead())
w.AddEffect(gui.CEffectPtrT(e))
w.RemoveAllEffects()

-- The application's main window is a CBaseWindowPtrT both ways.
local main = gui.CBaseWindowPtrT(gui.CBaseWindow("root"))
app.SetMainWindow(main)
app.GetWidgetManager()
assert(app.GetMainWindow().get() == nil or app.GetMainWindow().GetId().c_str() == "root")
app.SetMainWindow(gui.CBaseWindowPtrT(nil))

-- A Lua widget: its handler table takes the events first, and __CreateInstance may give the widget
-- a table of its own. A window made from Lua offers it presses through the window's own handler.
LuaPanel = {}
function LuaPanel.__CreateInstance()
    return "LuaPanelOwn"
end
LuaPanelOwn = { presses = 0 }
function LuaPanelOwn.OnMouseDown(widget, point, button, modifiers, broadcast)
    LuaPanelOwn.presses = LuaPanelOwn.presses + 1
    LuaPanelOwn.at = point.X .. "," .. point.Y
    return true
end
function LuaPanelOwn.DoDraw(widget, renderer)
    LuaPanelOwn.drawn = widget.GetId().c_str()
    widget.BaseDoDraw(renderer)
    return true
end
local lua_widget = gui.CLuaWidget("lua_panel", 0, 0)
lua_widget.SetLua("main")
lua_widget.SetOverloadTable("LuaPanel")
assert(lua_widget.GetOverloadTable() == "LuaPanelOwn")
lua_widget.SetSize(40, 40)
lua_widget.SetOffset(10, 10)
local lua_window = gui.CWindowPtrT(gui.CWindow())
lua_window.SetSize(100, 100)
lua_window.AddWidget(gui.CWidgetPtrT(lua_widget))
assert(lua_window.SuperOnMouseDown(misc.IntVector(15, 20), gui.CBaseWidget.LeftButton, 0, false))
assert(LuaPanelOwn.presses == 1 and LuaPanelOwn.at == "5,10", LuaPanelOwn.at)
assert(not lua_window.SuperOnMouseDown(misc.IntVector(80, 80), gui.CBaseWidget.LeftButton, 0, false))
assert(LuaPanelOwn.presses == 1)
lua_window.Draw(renderer)
assert(LuaPanelOwn.drawn == "lua_panel")
lua_window.SetCanDrag(true)
assert(lua_window.IsCanDrag())
lua_window, lua_widget = nil, nil
collect()

-- A window built from Lua: dragging, and handlers in a table named by its settings that fall back to
-- the window's own behaviour through the Super methods.
local core = zq.core
local frame = gui.CWindow(zq.graphics.CImage("puff"), "scripted")
local keepFrame = gui.CWindowPtrT(frame)
assert(frame.GetId().c_str() == "scripted" and gui.CWindow.FlagHidden == 1)
frame.SetCanDrag(false)
assert(frame.IsCanDrag() == false)
frame.SetCanDrag(true)
assert(frame.IsCanDrag())
ScriptedWindow = { heard = {} }
function ScriptedWindow.OnMouseMove(window, point, modifiers, broadcast)
    table.insert(ScriptedWindow.heard, point.X)
    return window.SuperOnMouseMove(point, modifiers, broadcast)
end
function ScriptedWindow.OnChildAction(window, action, sender)
    table.insert(ScriptedWindow.heard, action)
    window.SuperOnChildAction(action, sender)
    return true
end
local settings = core.CSettingsGroup("window")
settings.AddValue("id", "scripted")
settings.AddValue("lua", "main")
settings.AddValue("lua_overload_table", "ScriptedWindow")
frame.Load(settings, core.CSettingsGroup("GUITemplates"))
assert(frame.OnMouseMove(misc.IntVector(7, 1), 0, false) == false)
local child = gui.CWidget("child", 0, 0)
frame.AddWidget(gui.CWidgetPtrT(child))
child.OnChildAction("pressed", child)
assert(table.concat(ScriptedWindow.heard, ",") == "7,pressed")
assert(frame.SuperOnKeyDown(gui.ZQ_F5, 0, 0, false) == false and frame.SuperOnKeyUp(gui.ZQ_F5, 0, 0, false) == false)
assert(frame.SuperOnMouseMove(misc.IntVector(1, 1), 0, false) == false)
assert(frame.SuperOnMouseWheel(misc.IntVector(1, 1), 1, 0, false) == false)
assert(frame.SuperOnChar(65, 0, 0, false) == false)
frame.HideToolTip()

-- The tool-tip helper.
local helper = gui.CToolTipHelperWidget()
helper.StopShowToolTip()
frame.AddWidget(gui.CToolTipHelperWidgetPtrT(helper))
assert(helper.GetParentWidget().GetId().c_str() == "scripted")
frame, keepFrame, child, helper, settings = nil
collect()
