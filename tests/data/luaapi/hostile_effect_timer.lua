-- A timed widget effect runs on a timer of its own in a group timer; destroying the group takes that
-- timer with it. The effect then has no time left to read (it stays where it was), and a holder of a
-- timer never takes a later timer made at the freed place for its own.
local gui = zq.gui
local time = zq.core.g_Application.GetTimeManager()
local function ColorEffect(group)
    return gui.CColorChangeEffectPtrT(gui.CColorChangeEffect(zq.graphics.Color(1, 2, 3), 1000, 0, group))
end

local group = time.AttachGroupTimer("", nil)
local widget = gui.CWidget("faded", 0, 0)
widget.AddEffect(ColorEffect(group))
widget.Update()
group.Destroy()
widget.Update()
widget.Update()

-- An effect cannot be asked for on a group that is gone.
refused(function() return ColorEffect(group) end, "zq.core.CGroupTimer (gone)")
widget.Update()

-- A wrapper's timer gone with its group: the wrapper holds nothing, also once new timers are made
-- (one may take the freed place), and its end removes none of them.
local doomed = time.AttachGroupTimer("", nil)
local wrapper = zq.core.CTimerWrapper(doomed.AttachTimer())
local groupWrapper = zq.core.CGroupTimerWrapper(doomed.AttachGroupTimer("inner"))
doomed.Destroy()
assert(wrapper.Get() == nil and groupWrapper.Get() == nil)
local fresh, freshGroups = {}, {}
for i = 1, 8 do
    fresh[i] = time.AttachTimer(nil)
    fresh[i].SetTime(i)
    freshGroups[i] = time.AttachGroupTimer("", nil)
end
assert(wrapper.Get() == nil and groupWrapper.Get() == nil)
wrapper, groupWrapper = nil, nil
collect()
for i = 1, 8 do
    assert(fresh[i].GetTime() == i)
    assert(freshGroups[i].GetTime() == 0)
    fresh[i].Destroy()
    freshGroups[i].Destroy()
end
