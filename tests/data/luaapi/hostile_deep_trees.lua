-- Trees built deeper than the engine's limit (256 levels below the top): widget trees, chains of
-- child windows and scene groups are updated, drawn and freed recursively, and tens of thousands of
-- levels ran out of stack. An insertion past the limit is refused with a report, whichever end the
-- tree grows at, and the tree stays as it was. Windows and groups have one place in their trees, as
-- their depth is counted along it.
local gui = zq.gui
local limit = 256
local nodes = limit + 1 -- in the deepest tree that is let be, the top included

-- A chain of n nodes made by link(upper, lower); its top and bottom.
local function chain(make, link, n)
    local top = make()
    local bottom = top
    for i = 2, n do
        local node = make()
        link(bottom, node)
        bottom = node
    end
    return top, bottom
end

-- Widgets.
local function widget()
    return gui.CWidget("w", 0, 0)
end
local function addWidget(parent, child)
    parent.AddWidget(gui.CWidgetPtrT(child))
end
local top, bottom = chain(widget, addWidget, nodes)
reported(function() addWidget(bottom, widget()) end, "would make the widget tree deeper than 256 levels")
assert(bottom.GetWidgets().IsEnd())
-- Grown at the top, or two trees joined in the middle.
local above = widget()
reported(function() addWidget(above, top) end, "would make the widget tree deeper than 256 levels")
assert(top.GetParentWidget() == nil)
local upper, upperBottom = chain(widget, addWidget, 200)
reported(function() addWidget(upperBottom, chain(widget, addWidget, nodes - 199)) end, "deeper than 256 levels")
assert(upperBottom.GetWidgets().IsEnd())
addWidget(upperBottom, chain(widget, addWidget, nodes - 200))
top.Update()
upper.Update()
top, bottom, upper, upperBottom = nil, nil, nil, nil
collect()

-- Child windows.
local puff = zq.graphics.CImage("puff")
local function window()
    return gui.CWindow(puff, "w")
end
local function addWindow(parent, child)
    parent.AddChildWindow(gui.CBaseWindowPtrT(child))
end
top, bottom = chain(window, addWindow, nodes)
reported(function() addWindow(bottom, window()) end, "would make the child windows nest deeper than 256 levels")
assert(bottom.GetChildWindow().get() == nil)
above = window()
reported(function() addWindow(above, top) end, "nest deeper than 256 levels")
assert(reported(function() return above.DoModal(gui.CBaseWindowPtrT(top)) end, "nest deeper than 256 levels") == 0)
-- A window shown by another is not shown by a second one.
local first, second, shown = window(), window(), window()
addWindow(first, shown)
reported(function() addWindow(second, shown) end, "is the child window of w already")
assert(second.GetChildWindow().get() == nil and first.GetChildWindow().get() ~= nil)
first.RemoveChildWindow()
addWindow(second, shown)
top.Update()
top, bottom, above, first, second, shown = nil, nil, nil, nil, nil, nil
collect()

-- Scene groups.
local function group()
    return qe.CSceneGroup()
end
local function addGroup(holder, member)
    holder.InsertChild(qe.CBaseSceneObjectPtrT(member), nil)
end
top, bottom = chain(group, addGroup, nodes)
reported(function() addGroup(bottom, group()) end, "would make the groups nest deeper than 256 levels")
assert(bottom.EnumChilds() == 0)
above = group()
reported(function() addGroup(above, top) end, "nest deeper than 256 levels")
assert(above.EnumChilds() == 0)
-- A group is a member of one group (and once); other objects may stand in several.
local one, other, member, image = group(), group(), group(), qe.CImageObject()
one.SetId("one")
member.SetId("member")
addGroup(one, member)
reported(function() addGroup(other, member) end, "member is a member of group one already")
reported(function() addGroup(one, member) end, "member is a member of group one already")
addGroup(one, image)
addGroup(other, image)
assert(one.EnumChilds() == 2 and other.EnumChilds() == 1)
one.RemoveChild(member)
addGroup(other, member)
assert(other.EnumChilds() == 2)
-- A copy is a group of its own, held by nobody.
addGroup(one, __cast(member.Clone(), qe.CSceneGroup))
assert(one.EnumChilds() == 2)
top.Update()
top, bottom, above, one, other, member, image = nil, nil, nil, nil, nil, nil, nil
collect()
