-- Settings trees grow no deeper than 256 levels below their root, however a script builds them: an
-- insertion or a copy past that is refused with a report and changes nothing, and the engine's
-- recursive walks (searches, copies, destruction) stay within the stack.
local core = zq.core
local deep = "would go more than 256 levels below the root: refused"

-- Adds child under parent; whether it went in, with the report when it did not.
local function add(parent, child)
    take_log()
    local before = parent.EnumChildren("")
    parent.AddChild(core.SettingsGroupPtrT(child), "")
    if parent.EnumChildren("") > before then
        return true
    end
    assert(take_log():find(deep, 1, true))
    return false
end

-- Built from the bottom up: each new group takes the chain so far as its child. The top, and the
-- levels below it.
local function chain(levels)
    local top = core.CSettingsGroup("n")
    for i = 1, levels do
        local parent = core.CSettingsGroup("n")
        if not add(parent, top) then
            return top, i - 1
        end
        top = parent
    end
    return top, levels
end

collect()
local start = live("groups")

-- A hundred thousand levels asked for, 256 given; searched and dropped whole.
local top, levels = chain(100000)
assert(levels == 256, levels)
assert(top.GetChildRef("missing", true) == nil and top.GetChildByAttributeRef("n", "id", "x", true) == nil)
top = nil
collect()
assert(live("groups") == start)

-- From the top down: the 257th level is refused.
local root = core.CSettingsGroup("root")
local node, depth = root, 0
while depth < 300 do
    local child = core.CSettingsGroup("n")
    if not add(node, child) then
        break
    end
    node, depth = child, depth + 1
end
assert(depth == 256, depth)

-- A subtree fits where its lowest level stays within the limit: below a node two levels down, 253
-- levels more.
local hold = core.CSettingsGroup("hold")
assert(add(root, hold))
local low = core.CSettingsGroup("low")
assert(add(hold, low))
assert(not add(low, chain(254)))
assert(add(low, chain(253)))

-- So does a copy; one that would go deeper leaves the target as it was.
local target = core.CSettingsGroup("target")
assert(add(hold, target))
reported(function() chain(255).CopyTo(target) end, deep)
assert(target.GetId().c_str() == "target" and target.EnumChildren("") == 0)
chain(254).CopyTo(target)
assert(target.GetId().c_str() == "n" and target.GetChildRef("missing", true) == nil)

-- A copy onto a node inside its own subtree is the subtree as it stood, however the branches lie:
-- here the target ends a branch of 128 levels behind one of 127, and the copy of that branch below
-- the target reaches the limit exactly.
local function branch(parent, name, levels)
    local node = parent
    for i = 1, levels do
        local child = core.CSettingsGroup(name)
        assert(add(node, child))
        node = child
    end
    return node
end
local top = core.CSettingsGroup("top")
branch(top, "a", 127)
local bottom = branch(top, "x", 128)
-- One level more on the target's branch is refused, and the target stays as it was.
local below = branch(bottom, "x", 1)
reported(function() top.CopyTo(below) end, deep)
assert(below.GetId().c_str() == "x" and below.EnumChildren("") == 0)
bottom.RemoveChild(below)
take_log()
top.CopyTo(bottom)
assert(not take_log():find(deep, 1, true))
assert(bottom.GetId().c_str() == "top" and bottom.EnumChildren("") == 2)
-- Each copied branch is as long as it was: one child a level down to a leaf.
local function length(node, name)
    local levels = 1
    while node.EnumChildren("") > 0 do
        assert(node.EnumChildren("") == 1)
        node, levels = node.GetChildRef(name, false), levels + 1
    end
    return levels
end
assert(length(bottom.GetChildRef("a", false), "a") == 127)
assert(length(bottom.GetChildRef("x", false), "x") == 128)
top, bottom, below = nil, nil, nil

-- A node has one parent: a second tree refuses it, so that neither can reach past the limit, or hold
-- itself, through a node it shares with the other (each walk up from the node sees one of them).
local first, second = core.CSettingsGroup("first"), core.CSettingsGroup("second")
local shared = core.SettingsGroupPtrT(core.CSettingsGroup("shared"))
first.AddChild(shared, "")
reported(function() second.AddChild(shared, "") end, "'shared' is a child of 'first' already; not added to 'second'")
reported(function() shared.get().AddChild(core.SettingsGroupPtrT(first), "") end, "would contain itself")
assert(second.EnumChildren("") == 0 and shared.get().EnumChildren("") == 0)
-- Taken out, it may go elsewhere.
first.RemoveChild(shared.get())
second.AddChild(shared, "")
assert(second.GetFirstChildRef().GetId().c_str() == "shared" and first.EnumChildren("") == 0)

root, node, hold, low, target, first, second, shared = nil, nil, nil, nil, nil, nil, nil, nil
collect()
assert(live("groups") == start)
