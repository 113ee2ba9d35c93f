-- A timeline's frame count is its length in seconds times its rate, both from the document a script
-- loads: each is kept within a range where the product fits an int, and a value outside it is
-- refused with a report (the rate taking 20, the length 0).
local gui, core = zq.gui, zq.core
local cases = {
    { length = "99999999", rate = "99999999", frames = 0, report = "99999999 frames per second is not in 1..1000" },
    { length = "-2147483648", frames = 0, report = "a length of -2147483648 seconds is not in 0..2147483" },
    { length = "3000000", rate = "1000", frames = 0, report = "a length of 3000000 seconds" },
    { length = "2147483", rate = "1000", frames = 2147483000 },
}
for _, case in ipairs(cases) do
    local element = core.CSettingsGroup("window")
    local timeline = core.CSettingsGroup("time_line_widget")
    timeline.AddValue("id", "t")
    timeline.AddValue("length", case.length)
    timeline.AddValue("frames_per_second", case.rate or "0")
    element.AddChild(core.SettingsGroupPtrT(timeline), "")
    local window = gui.CWindow(zq.graphics.CImage("puff"), "w")
    -- Without the panels of its template the timeline reports that it takes no bars.
    reported(function() window.Load(element, core.CSettingsGroup("GUITemplates")) end, case.report or "takes no bars")
    assert(__cast(window.GetWidget("t", true), gui.CTimeLineWidget).GetTotalFrames() == case.frames, case.length)
end
