-- Group timers nested far deeper than a game nests them: a frame, a copy and the destruction walk
-- the chain without running out of stack.
local time = zq.core.g_Application.GetTimeManager()
local top = time.AttachGroupTimer("deep", nil)
local group = top
for i = 1, 100000 do
    group = time.AttachGroupTimer("", group)
end
local timer = group.AttachTimer()
frame()
assert(top.GetTime() > 0 and timer.GetTime() == top.GetTime())

local owner = zq.core.CGroupTimerWrapper(top)
local copy = zq.core.CGroupTimerWrapper(owner)
frame()
assert(copy.Get().GetTime() == top.GetTime())
owner = nil
collect()
assert(time.GetTimer("deep") == nil)
copy = nil
collect()
