-- Objects their owner deletes while a script may still hold them are tracked: a handle to one reads
-- as gone once it is deleted, whatever object is made at its place afterwards. Calls on it, and
-- calls given it, are refused as gone; nothing reads the freed object. Clips "door" (an image
-- "knob" on a path "rail") and "frame" are declared by the test.
local gone = "gone"

-- A clip's objects and paths go at the clip's next load, whatever it loads, and with the clip.
local ways_to_lose = {
    function(clip) clip.Load('door') end,
    function(clip) clip.Load('missing') end,
    function(clip) clip.Load('frame', true) end,
}
local handles = {
    function(clip) return clip.FindObject('knob') end,
    function(clip) return qe.Clip_GetObjectById(clip, 'knob') end,
    function(clip) return clip.FindObject('knob').GetPath() end,
    function(clip) return __cast(clip.FindObject('knob'), zq.misc.anim.CClipObject) end,
}
for _, lose in ipairs(ways_to_lose) do
    for _, handle in ipairs(handles) do
        local clip = zq.misc.anim.CClip()
        clip.Load('door')
        local object = handle(clip)
        assert(object.GetId().c_str() ~= nil)
        lose(clip)
        -- Objects of the same size are made at the freed places.
        local others = {}
        for i = 1, 8 do
            others[i] = zq.misc.anim.CClip()
            others[i].Load('door')
        end
        refused(function() return object.GetId() end, gone)
        refused(function() return object.SetPos(zq.misc.FloatVector(1, 2)) end, gone)
        refused(function() return qe.Clip_GetObjectById(others[1], 'knob').SetPath(object) end, gone)
    end
end

-- The clip itself collected: a handle from the free function is not tied to the clip.
do
    local clip = zq.misc.anim.CClip()
    clip.Load('door')
    local object = qe.Clip_GetObjectById(clip, 'knob')
    clip = nil
    collect()
    refused(function() return object.GetType() end, gone)
end

-- A clip's widget loads its clip again.
do
    local widget = zq.gui.CClipWidgetPtrT(zq.gui.CClipWidget('clip', 0, 0))
    widget.GetClip().Load('door')
    local object = widget.GetClip().FindObject('knob')
    assert(object ~= nil)
    widget.GetClip().Load('door')
    refused(function() return object.IsVisible() end, gone)
end

-- An object keeps a path of another clip only while that path lives: the engine then follows none.
do
    local a, b = zq.misc.anim.CClip(), zq.misc.anim.CClip()
    a.Load('door')
    b.Load('door')
    local knob = qe.Clip_GetObjectById(a, 'knob')
    knob.SetPath(b.FindObject('knob').GetPath())
    assert(knob.GetPath() ~= nil)
    b.Load('frame')
    assert(knob.GetPath() == nil)
    knob.SetPos(zq.misc.FloatVector(7, 8))
    knob.Update()
    a.Update()
    local copy = zq.misc.anim.CClip(a)
    assert(copy.FindObject('knob').GetPath() == nil)
end

-- A host found by name goes with the value that made it; a new host of that name later is another
-- host, which the old handle does not reach.
do
    local host = zq.lua.CLua('cached', false)
    local found = zq.lua.CLua.GetLua('cached')
    assert(found.GetId().c_str() == 'cached')
    host = nil
    collect()
    refused(function() return found.GetId() end, gone)
    refused(function() return found.Run('x = 1') end, gone)
    refused(function() return zq.lua.BindZQ(found) end, gone)
    local again = zq.lua.CLua('cached', false)
    refused(function() return found.GetId() end, gone)
    assert(zq.lua.CLua.GetLua('cached').GetId().c_str() == 'cached')
    again = nil
    collect()
end

-- A host reads as gone from the start of its end: closing its state runs its finalisers, Lua code
-- that may have another host use a handle of the closing one.
do
    local closing = zq.lua.CLua('closing', false)
    zq.lua.BindZQ(closing)
    local found = zq.lua.CLua.GetLua('closing')
    local seen
    function probe_closing()
        take_log()
        seen = { id = { found.GetId() }, run = { found.Run('x = 1') } }
        seen.log = take_log()
    end
    -- Main's handle is taken beforehand: what a state makes while it closes is never finalised.
    assert(closing.Run([[
        local main = zq.lua.CLua.GetLua('main')
        last_words = newproxy(true)
        getmetatable(last_words).__gc = function() main.Run('probe_closing()') end
    ]]))
    closing = nil
    collect()
    assert(seen, "the closing host's finaliser ran")
    assert(#seen.id == 0 and #seen.run == 0, "the closing host answered its handle")
    assert(seen.log:find(gone, 1, true), "expected a report, got: " .. seen.log)
    probe_closing = nil
end

-- The level host's handle in vminigames is looked up when read, and goes with the host.
do
    local level = zq.lua.CLua('qe_level', false)
    local main = vminigames.g_MainLua
    assert(main.GetId().c_str() == 'qe_level')
    level = nil
    collect()
    refused(function() return main.GetId() end, gone)
    assert(vminigames.g_MainLua == nil)
end
