-- Iterators over the engine's own lists, kept by a script while the list changes or its owner goes.
-- An iterator keeps its owner alive (or answers that it is gone), checks its position against the
-- list at every use and hands out copies, so nothing it gave or gives is a freed list node.

local function object(id)
    local o = qe.CImageObject()
    o.SetId(id)
    return qe.CBaseSceneObjectPtrT(o)
end
local function scene(id)
    local s = qe.CScene()
    s.SetId(id)
    return qe.CScenePtrT(s)
end
local function level(id)
    local l = qe.CLevel()
    l.SetId(id)
    return qe.CLevelPtrT(l)
end
local function point(x)
    return qe.CAreaPointPtrT(qe.CAreaPoint(zq.misc.FloatVector(x, 0)))
end
local function widget(id)
    return zq.gui.CWidgetPtrT(zq.gui.CWidget(id, 0, 0))
end

-- Each list: a new owner holding a, b, c in walk order (inserted at the front, back to front, unless
-- the owner appends), its walk, the removal of one element and the id of an element.
local lists = {
    {
        name = "scene objects",
        make = function() local s = qe.CScene() for _, id in ipairs({ "c", "b", "a" }) do s.InsertObject(object(id), nil) end return s end,
        walk = function(s) return s.GetObjects() end,
        remove = function(s, e) s.RemoveObject(e) end,
        id = function(e) return e.GetId().c_str() end,
    },
    {
        name = "scene areas",
        make = function() local s = qe.CScene() for _, id in ipairs({ "c", "b", "a" }) do s.InsertArea(object(id), nil) end return s end,
        walk = function(s) return s.GetAreas() end,
        remove = function(s, e) s.RemoveArea(e) end,
        id = function(e) return e.GetId().c_str() end,
    },
    {
        name = "group members",
        make = function() local g = qe.CSceneGroup() for _, id in ipairs({ "c", "b", "a" }) do g.InsertChild(object(id), nil) end return g end,
        walk = function(g) return g.GetChilds() end,
        remove = function(g, e) g.RemoveChild(e) end,
        id = function(e) return e.GetId().c_str() end,
    },
    {
        name = "level scenes",
        make = function() local l = qe.CLevel() for _, id in ipairs({ "c", "b", "a" }) do l.InsertScene(scene(id), nil) end return l end,
        walk = function(l) return l.GetScenes() end,
        remove = function(l, e) l.RemoveScene(e) end,
        id = function(e) return e.GetId().c_str() end,
    },
    {
        name = "quest levels",
        make = function() local q = qe.CQuest() for _, id in ipairs({ "c", "b", "a" }) do q.InsertLevel(level(id), nil) end return q end,
        walk = function(q) return q.GetLevels() end,
        remove = function(q, e) q.RemoveLevel(e) end,
        id = function(e) return e.GetId().c_str() end,
    },
    {
        name = "area points",
        make = function() local a = qe.CArea() for _, x in ipairs({ 3, 2, 1 }) do a.InsertPoint(point(x), nil) end return a end,
        walk = function(a) return a.GetPoints() end,
        remove = function(a, e) a.RemovePoint(e) end,
        id = function(e) return ({ "a", "b", "c" })[e.GetPos().X] end,
    },
    {
        name = "inventory box",
        make = function() local b = qe.CObjectsBox() for _, id in ipairs({ "a", "b", "c" }) do b.InsertObject(object(id), nil) end return b end,
        walk = function(b) return b.GetObjects() end,
        remove = function(b, e) b.RemoveObject(e.Item.GetId().c_str()) end,
        id = function(e) return e.Item.GetId().c_str() end,
    },
    {
        name = "widget children",
        make = function() local w = zq.gui.CWidget("w", 0, 0) for _, id in ipairs({ "c", "b", "a" }) do w.AddWidget(widget(id)) end return w end,
        walk = function(w) return w.GetWidgets() end,
        remove = function(w, e) w.RemoveWidget(e) w.Update() end,
        id = function(e) return e.GetId().c_str() end,
    },
}

-- Copies of the elements from the iterator's position on.
local function rest(list, it)
    local out = {}
    while not it.IsEnd() do
        out[#out + 1] = it.Get()
        it.Next()
    end
    return out
end
local function ids(list, it)
    local out = {}
    for _, e in ipairs(rest(list, it)) do
        out[#out + 1] = list.id(e)
    end
    return table.concat(out)
end

for _, list in ipairs(lists) do
    local name = list.name
    assert(ids(list, list.walk(list.make())) == "abc", name)

    -- The iterator keeps the owner a script let go of.
    local it = list.walk(list.make())
    collect()
    assert(ids(list, it) == "abc", name)

    -- The list emptied under the iterator: it is at the end, and says so instead of reading a node.
    local owner = list.make()
    it = list.walk(owner)
    it.Next()
    for _, e in ipairs(rest(list, list.walk(owner))) do
        list.remove(owner, e)
    end
    assert(list.walk(owner).IsEnd() and it.IsEnd(), name)
    reported(function() return it.Get() end, "the iterator is at the end of its list")

    -- Collected into a table, then acted on: taking out a later element leaves the table's copy whole.
    owner = list.make()
    local all = rest(list, list.walk(owner))
    list.remove(owner, all[3])
    list.remove(owner, all[2])
    collect()
    assert(list.id(all[3]) .. list.id(all[2]) == "cb", name)
    assert(ids(list, list.walk(owner)) == "a", name)

    -- An element taken out before the position: the walk goes on with what follows in the list.
    owner = list.make()
    it = list.walk(owner)
    it.Next()
    list.remove(owner, list.walk(owner).Get())
    assert(list.id(it.Get()) == "c", name)

    -- The owner deleted by an explicit __gc: the iterator is gone with it.
    owner = list.make()
    it = list.walk(owner)
    free(owner)
    reported(function() return it.IsEnd() end, "is gone")
end

-- A const walk hands out const views.
local s = lists[1].make()
local first = __const(s).GetObjects().Get()
assert(first.GetId().c_str() == "a")
refused(function() return first.SetId("x") end)
assert(s.GetObjects().Get().GetId().c_str() == "a")
