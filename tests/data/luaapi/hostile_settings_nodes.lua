-- Settings nodes a script holds stay whole when the tree lets go of them: removing the node, or an
-- ancestor, from its tree (as a reload of a property file does with a top element) leaves what the
-- script kept readable, the engine's loads included. A node the script itself gave up by an
-- explicit __gc reads as gone.
local core = zq.core

-- A node made by the script, with its attributes and children (nodes, under object names when given
-- as { name, node }); what lookups hand out of a tree is const.
local function node(name, attributes, children)
    local group = core.CSettingsGroup(name)
    for key, value in pairs(attributes or {}) do
        group.AddValue(key, value)
    end
    for _, child in ipairs(children or {}) do
        local object = ""
        if type(child) == "table" then
            object, child = child[1], child[2]
        end
        group.AddChild(core.SettingsGroupPtrT(child), object)
    end
    return group
end

collect()
local start = live("groups")

-- Every kind of lookup hands out a node that outlives its removal and its parent's.
local p = node("p", {}, { { "first", node("a", { kind = "door" }) }, node("c", {}, { node("leaf") }) })
local held = {
    ref = p.GetChildRef("c", false),
    value = p.GetChild("a", false),
    first = p.GetFirstChildRef(),
    sibling = p.GetFirstChild().GetNextSiblingRef(),
    named = p.GetNamedChildRef("first", false),
    attribute = p.GetChildByAttributeRef("a", "kind", "door", false),
    deep = p.GetChildRef("leaf", true),
}
p.RemoveChild(held.ref)
p.RemoveChild(p.GetFirstChild())
collect()
assert(p.EnumChildren("") == 0)
assert(held.ref.GetId().c_str() == "c" and held.sibling.GetId().c_str() == "c")
assert(held.value.GetValue("kind").c_str() == "door" and held.first.GetId().c_str() == "a")
assert(held.named.GetValue("kind").c_str() == "door" and held.attribute.GetId().c_str() == "a")
assert(held.deep.GetId().c_str() == "leaf" and held.ref.GetFirstChildRef().GetId().c_str() == "leaf")
-- Removed, a node has no siblings; the tree it left is dropped and collected under it.
assert(held.first.GetNextSiblingRef() == nil)
p = nil
collect()
assert(held.deep.GetId().c_str() == "leaf" and held.deep.GetNextSiblingRef() == nil)

-- Given up by the script itself: gone, while the tree keeps the node.
local tree = node("tree", {}, { node("kept") })
local given = tree.GetChildRef("kept", false)
free(given)
refused(function() return given.GetId() end, "is gone")
assert(tree.GetChildRef("kept", false).GetId().c_str() == "kept")

-- A level's state read from a node whose parent left its document.
local document = core.CSettings()
document.AddChild(core.SettingsGroupPtrT(node("save", {}, { node("level", {}, { node("scene", { id = "hall" }) }) })), "")
local state = document.GetChildRef("level", true)
document.RemoveChild(document.GetChild("save", false))
collect()
local level = qe.CLevel()
reported(function() level.Load(state, true) end, "no scene \"hall\"")
assert(state.GetFirstChildRef().GetValue("id").c_str() == "hall")

-- The application's top elements, removed and loaded again as a changed property file is.
local settings = core.g_Application.GetSettings()
settings.AddChild(core.SettingsGroupPtrT(node("Constants", {}, { node("default_options") })), "")
local constants = settings.GetChildRef("Constants", false)
settings.RemoveChild(constants)
settings.AddChild(core.SettingsGroupPtrT(node("Constants")), "")
collect()
assert(constants.GetFirstChildRef().GetId().c_str() == "default_options")
settings.RemoveChild(settings.GetChild("Constants", false))

-- A node the engine hands to a handler, kept past the call.
Keeper = {}
function Keeper.__CreateInstance()
    return "Keeper"
end
function Keeper.Load(widget, element, templates)
    Keeper.element = element
end
local window = core.CSettings()
window.AddChild(core.SettingsGroupPtrT(node("element", { lua = "main", lua_overload_table = "Keeper" })), "")
zq.gui.CLuaWidget("scripted", 0, 0).Load(window.GetChild("element", false), core.CSettingsGroup("GUITemplates"))
window.RemoveChild(window.GetChild("element", false))
collect()
assert(Keeper.element.GetValue("lua_overload_table").c_str() == "Keeper")

-- A value read from a node is the script's own: replacing the node's attributes or dropping the node
-- (its texts leave the pool then) leaves it whole.
local long = string.rep("v", 1000000)
local drops = {
    function(group)
        local other = core.CSettingsGroup("other")
        other.AddValue("k", "x")
        other.CopyTo(group)
        assert(group.GetValue("k").c_str() == "x")
    end,
    function(group)
        free(group)
    end,
}
for _, drop in ipairs(drops) do
    local group = core.CSettingsGroup("g")
    group.AddValue("k", long)
    local value = group.GetValue("k")
    drop(group)
    collect()
    assert(value.c_str() == long)
end

-- Nothing is kept once nothing holds it.
held, tree, given, state, document, level, constants, window, Keeper = nil, nil, nil, nil, nil, nil, nil, nil, nil
collect()
assert(live("groups") == start)
