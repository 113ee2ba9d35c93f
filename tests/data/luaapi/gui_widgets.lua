-- zq.gui's widget classes against a whole engine: each made from Lua with its constructor, driven
-- through its methods, and its event operations heard by the parent (counted on the engine's side).
local gui = zq.gui
local g = zq.graphics
local misc = zq.misc
local app = zq.core.g_Application
local font = app.GetFontManager().GetItem("main")
local puff = g.CImage("puff")

-- Every class carries CWidget's constants and has its PtrT class.
for _, name in ipairs({ "CImageWidget", "CLabelWidget", "CButtonWidget", "CComboBoxWidget", "CEditWidget",
                        "CListWidget", "CScrollWidget", "CCheckboxWidget", "CSliderWidget",
                        "CRadioButtonGroupWidget", "CProgressBarWidget", "CClipWidget", "CTableWidget",
                        "CTabWidget", "CFlashWidget", "CToolbarWidget" }) do
    assert(gui[name].FlagHidden == gui.CBaseWidget.FlagHidden, name)
    assert(gui[name].LayerAlwaysOnTop == -1, name)
    local pointers = name ~= "CFlashWidget" and name ~= "CToolbarWidget"
    assert((type(gui[name .. "PtrT"]) == "table") == pointers, name .. "PtrT")
end
-- Toolbars come from templates only.
assert(not pcall(gui.CToolbarWidget))
assert(gui.CButtonWidget.StateNormal == 0 and gui.CButtonWidget.StateOver == 1)
assert(gui.CButtonWidget.StatePressed == 2 and gui.CButtonWidget.StateDisabled == 3)
assert(gui.CListWidget.ListColorTextNormal == 0 and gui.CListWidget.ListColorSelection == 3)
assert(gui.CEditWidget.EditColorText == nil)

-- A parent that counts what its children report.
local start = live("widgets")
local window = gui.CBaseWindowPtrT(gui.CBaseWindow("widgets"))
local parent = gui.CounterWidget("parent")
window.AddWidget(gui.CWidgetPtrT(parent))
local function add(widget, ptrClass)
    parent.AddWidget(ptrClass(widget))
    return widget
end

-- Button: the label it was given shows its text; the state as an enumeration and as a number.
local label = gui.CLabelWidget(font, "AB", "caption", 0, 0)
local button = add(gui.CButtonWidget(puff, gui.CLabelWidgetPtrT(label), "ok", 0, 0), gui.CButtonWidgetPtrT)
button.SetText("BA")
assert(button.GetText().c_str() == "BA" and label.GetText().c_str() == "BA")
button.SetLabelColor(gui.CButtonWidget.StateOver, g.Color(1, 2, 3))
button.SetSize(20, 10)
assert(button.GetButtonState() == gui.CButtonWidget.StateNormal)
assert(button.OnMouseMove(misc.IntVector(5, 5), 0, false) == true)
assert(button.GetButtonStateInt() == 1)
button.OnMouseDown(misc.IntVector(5, 5), gui.CBaseWidget.LeftButton, 0, false)
assert(button.GetButtonState() == gui.CButtonWidget.StatePressed and button.GetButtonStateInt() == 2)
local pressed = live("action pressed")
button.OnButtonPressed()
assert(live("action pressed") == pressed + 1)
button.DisableButton(true)
assert(button.GetButtonStateInt() == 3)
-- A button made without a label answers with empty text.
local bare = gui.CButtonWidget(puff, gui.CLabelWidgetPtrT(nil), "bare", 0, 0)
assert(bare.GetText().c_str() == "")

-- Scroll bar: values kept within the range, and its report.
local scroll = add(gui.CScrollWidget(puff, puff, puff, puff, true, "scroll", 0, 0), gui.CScrollWidgetPtrT)
scroll.SetMaxValue(10)
scroll.SetPageSize(2)
scroll.SetValue(4)
scroll.SetButtonValue(3)
assert(scroll.GetMaxValue() == 10 and scroll.GetPageSize() == 2 and scroll.GetValue() == 4)
local changed = live("action value_changed")
scroll.OnValueChanged()
assert(live("action value_changed") == changed + 1)

-- List: lines by text, selection with and without the report.
local list = add(gui.CListWidget(puff, gui.CScrollWidgetPtrT(nil), font, "list", 0, 0), gui.CListWidgetPtrT)
list.AddLine("A")
list.AddLine("B")
assert(list.EnumLines() == 2 and list.GetLine(1).c_str() == "B" and list.FindLine("B") == 1)
list.SetLine(0, "BB")
assert(list.GetLine(0).c_str() == "BB")
local selected = live("action line_selected")
list.SelectLine(1, false)
assert(list.GetSelectedLine() == 1 and live("action line_selected") == selected)
list.SelectLine(0, true)
assert(list.GetSelectedLine() == 0 and live("action line_selected") == selected + 1)
list.OnLineSelected()
assert(live("action line_selected") == selected + 2)
list.SetListHeight(3)
assert(list.CalcHeightToFitLines(2) > 0 and type(list.GetScrollWidth()) == "number")
list.SetLineJustifications(gui.JustifyLeft, gui.JustifyTop)
list.SetListColors(gui.CListWidget.ListColorSelection, g.Color(4, 5, 6))
list.RemoveLine(0)
assert(list.EnumLines() == 1 and list.GetLine(0).c_str() == "B")
list.ClearLines()
assert(list.EnumLines() == 0 and list.GetSelectedLine() == -1)

-- Combo box: built from its settings; without them it answers without lines.
local combo = gui.CComboBoxWidget("combo", 0, 0)
assert(combo.EnumLines() == 0)

-- Edit: text, length limit and selection; the report heard by the parent.
local edit = add(gui.CEditWidget(puff, puff, "start", font, gui.FloatInsets(1, 1, 1, 1), "edit", 0, 0),
                 gui.CEditWidgetPtrT)
assert(edit.GetText().c_str() == "start")
edit.SetText("AB")
assert(edit.GetText().c_str() == "AB")
edit.SetMaxChars(1)
edit.SelectText(0, 1)
edit.SetEditColors(2, g.Color(7, 8, 9))
edit.SetTextJustification(gui.JustifyRight)
local texts = live("action text_changed")
edit.OnTextChanged()
assert(live("action text_changed") == texts + 1)

-- Check box: checking with and without the report; the unspecified state is not checked.
local box = add(gui.CCheckboxWidget(puff, puff, font, "AB", "box", 0, 0), gui.CCheckboxWidgetPtrT)
local checks = live("action check_changed")
box.Check(true, false)
assert(box.IsChecked() and live("action check_changed") == checks)
box.Check(false, true)
assert(not box.IsChecked() and live("action check_changed") == checks + 1)
box.SetUnspecifiedState()
assert(not box.IsChecked())
box.OnCheckChanged()
assert(live("action check_changed") == checks + 2)

-- Slider: the value stays between 0 and 1.
local slider = add(gui.CSliderWidget(puff, puff, "slider", 0, 0), gui.CSliderWidgetPtrT)
changed = live("action value_changed")
slider.SetValue(0.25, true)
assert(slider.GetValue() == 0.25 and live("action value_changed") == changed + 1)
slider.SetValue(3, false)
assert(slider.GetValue() == 1 and live("action value_changed") == changed + 1)

-- Radio group: the leading arguments are taken and ignored; with no buttons nothing is checked.
local radio = add(gui.CRadioButtonGroupWidget("a", "b", font, "radio", 0, 0), gui.CRadioButtonGroupWidgetPtrT)
assert(radio.GetId().c_str() == "radio")
assert(radio.GetChecked() == -1)
radio.Check(5)
assert(radio.GetChecked() == -1)
local radios = live("action change_checked")
radio.OnChangeChecked()
assert(live("action change_checked") == radios + 1)
refused(function() return gui.CRadioButtonGroupWidget("radio", 0, 0) end)

-- Progress bar: both constructors.
local bar = add(gui.CProgressBarWidget("bar", 0, 0), gui.CProgressBarWidgetPtrT)
bar.SetImages(puff, puff)
bar.SetValue(0.5)
assert(gui.CProgressBarWidget().GetId().c_str() == "")

-- Table: empty, it counts no cells and has none; rows loaded from settings made by the script.
local core = zq.core
local tableWidget = add(gui.CTableWidget("table", 0, 0), gui.CTableWidgetPtrT)
local counts = tableWidget.GetCellsCount()
assert(counts.X == 0 and counts.Y == 0)
assert(tableWidget.GetCell(0, 0) == nil)
local row = settings_node("row")
add_node(row, settings_node("cell", { id = "c1" }))
add_node(row, settings_node("cell", { id = "c2" }))
tableWidget.LoadRow(row, core.CSettingsGroup("GUITemplates"))
tableWidget.LoadRow(row, core.CSettingsGroup("GUITemplates"))
counts = tableWidget.GetCellsCount()
assert(counts.X == 2 and counts.Y == 2)
assert(tableWidget.GetCell(1, 1).GetId().c_str() == "c2")
assert(tableWidget.GetCell(2, 0) == nil and tableWidget.GetCell(0, 2) == nil and tableWidget.GetCell(-1, 0) == nil)
tableWidget.FitCells()
tableWidget.SelectRow(1)
assert(tableWidget.GetSelectedRow() == 1)
tableWidget.ClearTable()
counts = tableWidget.GetCellsCount()
assert(counts.X == 0 and counts.Y == 0 and tableWidget.GetCell(0, 0) == nil)

-- Tabs: panels from settings; a panel's content is a CWidget, found by index or by name.
local tabs = add(gui.CTabWidget("tabs", 0, 0), gui.CTabWidgetPtrT)
assert(tabs.EnumPanels() == 0 and tabs.GetPanelContent(0) == nil and tabs.GetPanelContent("one") == nil)
local templates = core.CSettingsGroup("GUITemplates")
add_node(templates, settings_node("button_template", { id = "tb", image = "puff" }))
add_node(templates, settings_node("tab_template", { id = "tt", button_template = "tb" }))
local element = settings_node("t", { tab_template = "tt" })
local tabList = add_node(element, settings_node("tabs"), "tabs")
add_node(tabList, settings_node("tab", { id = "one", caption = "A" }))
add_node(tabList, settings_node("tab", { id = "two", caption = "B" }))
tabs.Load(element, templates)
assert(tabs.EnumPanels() == 2)
tabs.SelectPanel(1)
assert(tabs.GetSelectedPanel() == 1)
local panel = tabs.GetPanelContent("two")
assert(panel.GetId().c_str() == "two" and tabs.GetPanelContent(1).GetId().c_str() == "two")
assert(__cast(panel, gui.CTabWidget) == nil and __cast(panel, gui.CWidget) ~= nil)
assert(tabs.GetPanelContent(5) == nil and tabs.GetPanelContent("three") == nil)

-- Flash: no player here, so a movie does not load; the widget still has its movie object.
local flash = gui.CFlashWidget("movie.swf", 10, 10, "", "flash", 0, 0)
parent.AddWidget(gui.CWidgetPtrT(flash))
assert(flash.LoadMovie("other.swf", 10, 10, "") == false)
assert(flash.GetFlash() ~= nil)

-- Clip widget: its clip is the widget's own, and a reference to it keeps the widget alive.
local base = live("widgets")
local clipWidget = gui.CounterWidget("holder")
window.AddWidget(gui.CWidgetPtrT(clipWidget))
local clipped = gui.CClipWidget("clip", 0, 0)
clipWidget.AddWidget(gui.CClipWidgetPtrT(clipped))
local clip = clipped.GetClip()
clip.SetPos(misc.FloatVector(3, 4))
assert(clipped.GetClip().GetPos().X == 3)
clipped = nil
window.RemoveWidget(clipWidget)
window.Update()
clipWidget = nil
collect()
assert(live("widgets") == base)
assert(clip.GetPos().Y == 4)

-- Found through the tree, each is a CWidget that converts to its own class only.
local found = window.GetWidget("list", true)
assert(__cast(found, gui.CListWidget).EnumLines() == 0)
assert(__cast(found, gui.CButtonWidget) == nil)
assert(__cast(window.GetWidget("ok", true), gui.CButtonWidget).GetButtonStateInt() == 3)
assert(__cast(window.GetWidget("box", true), gui.CCheckboxWidget).IsChecked() == false)

-- The whole tree draws and updates, then goes with the window.
window.Draw(app.GetRenderer())
window.Update()
window, parent, label, button, scroll, list, edit, box, slider, radio, bar, found = nil
tableWidget, tabs, panel, flash, row, element, tabList, templates = nil
collect()
assert(live("widgets") == start)
