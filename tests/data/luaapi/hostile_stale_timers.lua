-- A timer or group timer handle kept after Destroy names nothing, also once a new one is made at the
-- freed place (the allocator hands it to the next object of that size): calls on the handle, and
-- calls given it, are refused as gone, and the object now at that place is left alone.
local time = zq.core.g_Application.GetTimeManager()
local gone = "gone"

local group = time.AttachGroupTimer("", nil)
group.Destroy()
local held = time.AttachGroupTimer("held", nil)
held.SetTime(5)
refused(function() return group.Destroy() end, gone)
refused(function() return time.RemoveGroupTimer(group) end, gone)
refused(function() return group.SetTime(9) end, gone)
refused(function() return group.AttachTimer() end, gone)
refused(function() return time.AttachTimer(group) end, gone)
refused(function() return zq.graphics.CVideoPlayer(group) end, gone)
refused(function() return zq.core.CGroupTimerWrapper(group) end, gone)
assert(time.GetTimer("held") ~= nil and held.GetTime() == 5)

-- A group's id lives in the group: what GetId gave goes with it.
local named = time.AttachGroupTimer("named", nil)
local id = named.GetId()
named.Destroy()
refused(function() return id.c_str() end, gone)

local timer = time.AttachTimer(nil)
timer.Destroy()
local wrapper = zq.core.CTimerWrapper(time.AttachTimer(nil))
refused(function() return timer.Destroy() end, gone)
refused(function() return time.RemoveTimer(timer) end, gone)
refused(function() return timer.Pause(true) end, gone)
refused(function() return zq.graphics.CParticleSystem(timer) end, gone)
assert(wrapper.Get() ~= nil and not wrapper.Get().IsPaused())
wrapper = nil
held.Destroy()

-- The script threads' clock forgets a group that is gone, whatever group is made at its place.
local threads = qe.g_LuaThreadManager.Instance()
local clock = time.AttachGroupTimer("", nil)
clock.SetTime(30)
threads.SetTimer(clock)
assert(threads.GetElapsedTime() == 30)
clock.Destroy()
local other = time.AttachGroupTimer("", nil)
other.SetTime(500)
assert(threads.GetElapsedTime() == 0, threads.GetElapsedTime())
threads.SetTimer(nil)
other.Destroy()
