-- A tree's selection gathered into a script's SelectedNodesT holds its nodes: the tree cleared, the
-- nodes stay whole and detached while the script keeps the vector.
local Tree = zq.gui.CTreeWidget
local Node = Tree.CNode
local tree = Tree()
local keep = zq.gui.CTreeWidgetPtrT(tree)
local icon = zq.graphics.CImage("puff")
local house = tree.AddNode(icon, "house", 1, 10)
house.RaiseFlag(Node.FlagGroup)
local hall = tree.AddNode(icon, "hall", house, 2, 20)
hall.RaiseFlag(Node.FlagSelected)
house.RaiseFlag(Node.FlagSelected)
local selected = Tree.SelectedNodesT()
tree.GetSelectedNodes(selected)
house, hall = nil, nil
tree.Clear()
collect()
assert(selected.size() == 2)
assert(selected.at(0).GetUserData() == 10 and selected.at(1).GetText().c_str() == "hall")
assert(selected.at(0).GetParent() == nil and selected.at(1).GetParent().GetUserData() == 10)
local it = selected.begin()
assert(it.value.GetUserType() == 1)
-- An element that holds no node reads as nil, however it is read.
selected.resize(3, nil)
assert(selected.at(2) == nil and selected.back() == nil and (selected.begin() + 2).value == nil)
assert(selected.front().GetUserType() == 1 and selected.at(1).GetText().c_str() == "hall")
local empty = Tree.SelectedNodesT(1)
assert(empty.front() == nil and empty.rbegin().value == nil)
tree.GetSelectedNodes(selected)
assert(selected.empty())
