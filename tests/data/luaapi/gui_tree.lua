-- zq.gui's tree widget from Lua: nodes and their flags, selections gathered into a SelectedNodesT,
-- and the event handler that calls a Lua function by its dotted name.
local gui = zq.gui
local g = zq.graphics
local misc = zq.misc
local Tree = gui.CTreeWidget
local Node = Tree.CNode
local host = zq.lua.CLua.GetLua("main")

-- The class table holds the node class and the selection vector.
assert(Tree.EventNodeAdded == 0 and Tree.EventNodeMoved == 1 and Tree.EventNodeRemoved == 2)
assert(Tree.EventCheckNodeParent == 3 and Tree.EventIconClicked == 4 and Tree.EventTextDoubleClick == 5)
assert(Tree.EventOnNodeSelection == 6 and Tree.FlagHidden == gui.CBaseWidget.FlagHidden)
assert(Node.FlagSelected == 1 and Node.FlagExpanded == 2 and Node.FlagGroup == 4)
assert(not pcall(Node), "nodes are made by the tree")
assert(Tree.SelectedNodesT().size() == 0 and Tree.SelectedNodesT().empty())
for _, kind in ipairs({ "iterator", "const_iterator", "reverse_iterator", "const_reverse_iterator" }) do
    assert(type(Tree.SelectedNodesT[kind]) == "table", kind)
end

-- The handler notes what it hears; TreeEvents.answer decides what it answers.
Heard = {}
TreeEvents = { answer = true }
function TreeEvents.OnEvent(tree, event, node, other)
    assert(tree.GetFirstNode ~= nil, "the tree comes as a CTreeWidget")
    Heard[#Heard + 1] = { event = event, text = node.GetText().c_str(), other = other and other.GetText().c_str() }
    local answer = TreeEvents.answer
    if type(answer) == "function" then
        return answer()
    end
    return answer
end
local function last()
    return Heard[#Heard]
end

local tree = Tree()
local keep = gui.CTreeWidgetPtrT(tree)
local icon = g.CImage("puff")
-- The name is built at run time and dropped: the tree keeps its own copy.
do
    local name = table.concat({ "Tree", "Events" }) .. "." .. string.rep("On", 1) .. "Event"
    tree.SetEventHandler(host, name)
end
collect()

-- Adding: under the root, and under a node only when it is a group.
local house = tree.AddNode(icon, "house", 1, 10)
assert(#Heard == 1 and last().event == Tree.EventNodeAdded and last().text == "house" and last().other == nil)
assert(tree.AddNode(icon, "nowhere", house, 0, 0) == nil and #Heard == 1)
assert(house.GetFirstChild() == nil)
house.RaiseFlag(Node.FlagGroup)
assert(house.ReadFlag(Node.FlagGroup) and house.ReadFlag(Node.FlagGroup + Node.FlagSelected))
assert(not house.ReadFlag(Node.FlagSelected))
local hall = tree.AddNode(icon, "hall", house, 2, 20)
local lamp = tree.AddNode(icon, "lamp", house, 3, 30)
assert(#Heard == 3 and last().text == "lamp")

-- Walking and reading; a top-level node's parent is the tree's root.
assert(tree.GetFirstNode().GetText().c_str() == "house")
assert(house.GetParent().GetText().c_str() == "" and house.GetParent().GetParent() == nil)
assert(house.GetFirstChild().GetText().c_str() == "hall" and hall.GetParent().GetUserData() == 10)
assert(hall.GetNextSibling().GetUserType() == 3 and lamp.GetPrevSibling().GetUserData() == 20)
assert(lamp.GetNextSibling() == nil and hall.GetPrevSibling() == nil)
assert(tree.FindNodeByUserData(30).GetText().c_str() == "lamp" and tree.FindNodeByUserData(99) == nil)
assert(icon.GetTextureSize().X > 0 and lamp.GetIcon().GetTextureSize().X == icon.GetTextureSize().X)
lamp.SetText("lantern")
lamp.SetUserData(31)
lamp.SetUserType(4)
lamp.SetColor(g.Color(1, 2, 3))
assert(lamp.GetText().c_str() == "lantern" and lamp.GetUserData() == 31 and lamp.GetUserType() == 4)
assert(lamp.GetColor() == g.Color(1, 2, 3))
house.RaiseFlag(Node.FlagExpanded)
house.ClearFlag(Node.FlagExpanded)
assert(not house.ReadFlag(Node.FlagExpanded))
-- The const forms: a node seen through a const tree reads but cannot be changed.
local fixed = __const(tree).GetFirstNode()
assert(fixed.GetText().c_str() == "house" and fixed.GetFirstChild().GetUserData() == 20)
refused(function() return fixed.SetText("x") end)
refused(function() return fixed.GetFirstChild().RaiseFlag(Node.FlagSelected) end)
__const(tree, false)

-- Selections: gathered in walk order, walked with at and with iterators.
hall.RaiseFlag(Node.FlagSelected)
lamp.RaiseFlag(Node.FlagSelected)
local selected = Tree.SelectedNodesT()
tree.GetSelectedNodes(selected)
assert(selected.size() == 2 and selected.at(0).GetText().c_str() == "hall")
assert(selected.at(1).GetUserData() == 31 and selected.back().GetUserType() == 4)
local texts = {}
local it = selected.begin()
while it ~= selected._end() do
    texts[#texts + 1] = it.value.GetText().c_str()
    it = it + 1
end
assert(table.concat(texts, ",") == "hall,lantern")
tree.ClearSelection()
local after = Tree.SelectedNodesT()
tree.GetSelectedNodes(after)
assert(after.size() == 0 and not hall.ReadFlag(Node.FlagSelected))
after.push_back(nil)
assert(after.size() == 1 and after.at(0) == nil)

-- The handler's answer decides a move: false and 0 refuse, 1 and true allow.
local function moveLampFirst()
    return tree.MoveNode(lamp, house, nil)
end
local function firstText()
    return house.GetFirstChild().GetText().c_str()
end
for _, answer in ipairs({ false, 0 }) do
    TreeEvents.answer = answer
    assert(moveLampFirst() == false and firstText() == "hall")
    assert(last().event == Tree.EventCheckNodeParent and last().text == "lantern" and last().other == "house")
end
TreeEvents.answer = 1
assert(moveLampFirst() == true and firstText() == "lantern")
assert(last().event == Tree.EventNodeMoved and last().other == "house")
TreeEvents.answer = 0.5
assert(tree.MoveNode(hall, house, nil) == true and firstText() == "hall")

-- Answers that are neither booleans nor numbers (nothing included) are reported and refuse.
for _, answer in ipairs({ function() end, function() return "yes" end, function() return {} end }) do
    TreeEvents.answer = answer
    assert(reported(moveLampFirst, "return value can't be converted to desired type") == false)
    assert(firstText() == "hall")
end
-- A handler that fails is reported once, refuses, and the tree goes on.
TreeEvents.answer = function() error("handler broke") end
take_log()
assert(moveLampFirst() == false)
-- Each report is a log line on the channel "lua" (the message box's text is logged apart).
local _, reports = take_log():gsub("%[lua%]%[3%]:[^\n]*handler broke", "")
assert(reports == 1, "reported " .. reports .. " times")
TreeEvents.answer = true
assert(moveLampFirst() == true and firstText() == "lantern")

-- A missing function is reported and refuses; another name replaces the handler.
tree.SetEventHandler(host, "TreeEvents.Nobody")
assert(reported(function() return tree.MoveNode(hall, house, nil) end,
    "can't find function TreeEvents.Nobody") == false)
assert(firstText() == "lantern")
refused(function() return tree.SetEventHandler(host) end)
tree.SetEventHandler(host, "TreeEvents.OnEvent")

-- A removed node stays usable while the script holds it; the tree tells the handler.
tree.RemoveNode(hall)
assert(last().event == Tree.EventNodeRemoved and last().text == "hall")
assert(firstText() == "lantern" and house.GetFirstChild().GetNextSibling() == nil)
collect()
assert(hall.GetText().c_str() == "hall" and hall.GetUserData() == 20 and hall.GetParent() == nil)
-- Nothing is added under a node that left the tree.
assert(tree.AddNode(icon, "lost", hall, 0, 0) == nil)

-- An inert tree (never loaded: no font) finds no row at any point; the rectangle comes back empty.
local rect = misc.FloatRect(1, 2, 3, 4)
assert(tree.FindNodeByPos(misc.FloatVector(5, 5), nil, rect) == nil)
assert(rect.Width == 0 and rect.Height == 0)
tree.UpdateNodes()
tree.ScrollToNode(lamp)
tree.SetScrollValue(true, 0)
assert(tree.GetScrollValue(true) == 0)

-- Cleared, the tree has no nodes; the script's nodes still answer.
tree.Clear()
assert(tree.GetFirstNode() == nil and tree.FindNodeByUserData(10) == nil)
collect()
assert(house.GetText().c_str() == "house" and lamp.GetText().c_str() == "lantern")

-- A tree loaded with a font finds its rows: the node under the point and the row's rectangle.
local core = zq.core
local templates = core.CSettingsGroup("GUITemplates")
local look = core.CSettingsGroup("tree_template")
look.AddValue("id", "t")
look.AddValue("font", "main")
look.AddValue("offset", "20")
templates.AddChild(core.SettingsGroupPtrT(look), "")
local element = core.CSettingsGroup("tree_widget")
element.AddValue("id", "rooms")
element.AddValue("tree_template", "t")
local window = gui.CBaseWindowPtrT(gui.CBaseWindow("trees"))
local named = gui.CTreeWidget()
named.Load(element, templates)
window.AddWidget(gui.CTreeWidgetPtrT(named))
local cellar = named.AddNode(icon, "cellar", 0, 7)
assert(named.FindNodeByPos(misc.FloatVector(10, 5), nil, rect).GetUserData() == cellar.GetUserData())
assert(rect.Height == 31 and rect.IsContains(10, 5))
assert(named.FindNodeByPos(misc.FloatVector(10, 500), cellar, rect) == nil and rect.Height == 0)
named.Clear()

-- Found as a CWidget, the tree converts to its own class only.
assert(__cast(window.GetWidget("rooms"), gui.CTreeWidget).GetFirstNode() == nil)
assert(__cast(window.GetWidget("rooms"), gui.CLabelWidget) == nil)
window, named, tree, keep, house, hall, lamp, fixed, selected, after, it, cellar = nil
templates, look, element = nil
collect()
