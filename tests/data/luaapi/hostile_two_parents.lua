-- A widget has one parent: a second one is refused with a report. Held by both of two widgets at
-- each level, a widget's subtree was walked once for each path to it, twice as often a level up, so
-- 24 such levels took seconds for one AddWidget or GetWidget; now each level holds one chain.
local gui = zq.gui
local function add(parent, child)
    parent.AddWidget(gui.CWidgetPtrT(child))
end

local left, right = gui.CWidget("left", 0, 0), gui.CWidget("right", 0, 0)
local shared = gui.CWidget("shared", 0, 0)
add(left, shared)
reported(function() add(right, shared) end, "widget right: shared is a child of left already")
assert(right.GetWidgets().IsEnd() and shared.GetParentWidget().GetId().c_str() == "left")
-- Adding it again to its own parent changes nothing; once its parent let it go, another may take it.
add(left, shared)
left.RemoveWidget(shared)
reported(function() add(right, shared) end, "is a child of left already")
left.Update()
add(right, shared)
assert(shared.GetParentWidget().GetId().c_str() == "right" and left.GetWidgets().IsEnd())

-- The lattice: both widgets of a level take both of the next.
local level = { gui.CWidget("a1", 0, 0), gui.CWidget("b1", 0, 0) }
local top = gui.CWidget("top", 0, 0)
add(top, level[1])
add(top, level[2])
for i = 2, 40 do
    local next = { gui.CWidget("a" .. i, 0, 0), gui.CWidget("b" .. i, 0, 0) }
    for _, parent in ipairs(level) do
        take_log()
        add(parent, next[1])
        add(parent, next[2])
    end
    assert(take_log():find("is a child of a" .. (i - 1) .. " already", 1, true))
    level = next
end
assert(top.GetWidget("b40", true).GetParentWidget().GetId().c_str() == "a39")
add(level[1], gui.CWidget("leaf", 0, 0))
assert(top.GetWidget("leaf", true).get() ~= nil)
top.Update()
