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

-- Nested as deep through the groups' own handles, each made from the one before: a call at the end
-- of the line costs what one at its start does, and the whole line goes with its start.
local line = time.AttachGroupTimer("line", nil)
local last = line
for i = 1, 100000 do
    last = last.AttachGroupTimer("")
end
local lineTimer = last.AttachTimer()
frame()
assert(line.GetTime() > 0 and lineTimer.GetTime() == line.GetTime())
line.Destroy()
refused(function() return last.GetTime() end, "gone")
refused(function() return lineTimer.GetTime() end, "gone")
last, lineTimer = nil, nil
collect()
