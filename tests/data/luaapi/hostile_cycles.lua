-- Trees that would hold themselves: a group, a widget or a window taking itself, or something that
-- holds it, as its child would be updated and drawn without end and never freed. Each is refused
-- with a report, and the trees stay as they were.
local gui = zq.gui

-- Scene groups.
local outer, inner = qe.CSceneGroup(), qe.CSceneGroup()
outer.SetId("outer")
inner.SetId("inner")
reported(function() outer.InsertChild(qe.CBaseSceneObjectPtrT(outer), nil) end,
         "group outer: outer holds the group and cannot become its member")
outer.InsertChild(qe.CBaseSceneObjectPtrT(inner), nil)
local deepest = qe.CSceneGroup()
inner.InsertChild(qe.CBaseSceneObjectPtrT(deepest), nil)
reported(function() deepest.InsertChild(qe.CBaseSceneObjectPtrT(outer), nil) end,
         "outer holds the group and cannot become its member")
reported(function() inner.InsertChild(nil, nil) end, "group inner: no object to insert")
assert(outer.EnumChilds() == 1 and inner.EnumChilds() == 1 and deepest.EnumChilds() == 0)
outer.Update()
-- A member may still move to another group that does not hold it.
local image = qe.CImageObject()
deepest.InsertChild(qe.CBaseSceneObjectPtrT(image), nil)
assert(deepest.EnumChilds() == 1)

-- Widgets.
local top = gui.CWidget("top", 0, 0)
local middle = gui.CWidget("middle", 0, 0)
local leaf = gui.CWidget("leaf", 0, 0)
reported(function() top.AddWidget(gui.CWidgetPtrT(top)) end, "widget top: top holds it and cannot become its child")
top.AddWidget(gui.CWidgetPtrT(middle))
middle.AddWidget(gui.CWidgetPtrT(leaf))
reported(function() leaf.AddWidget(gui.CWidgetPtrT(top)) end, "widget leaf: top holds it and cannot become its child")
reported(function() middle.AddWidget(gui.CWidgetPtrT(top)) end, "holds it and cannot become its child")
assert(leaf.GetParentWidget().GetId().c_str() == "middle")
top.Update()

-- Windows: a window shows its child window, and that one its own.
local puff = zq.graphics.CImage("puff")
local first, second = gui.CWindow(puff, "first"), gui.CWindow(puff, "second")
reported(function() first.AddChildWindow(gui.CBaseWindowPtrT(first)) end,
         "window first: first shows it and cannot become its child window")
first.AddChildWindow(gui.CBaseWindowPtrT(second))
reported(function() second.AddChildWindow(gui.CBaseWindowPtrT(first)) end,
         "window second: first shows it and cannot become its child window")
-- A modal run of such a window ends at once, without a frame loop.
assert(reported(function() return second.DoModal(gui.CBaseWindowPtrT(first)) end, "shows it and cannot") == 0)
assert(first.GetChildWindow().get().GetId().c_str() == "second" and second.GetChildWindow().get() == nil)
first.Update()
first.RemoveChildWindow()
