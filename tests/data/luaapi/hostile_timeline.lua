-- The timeline acts on what its children report only when the sender really is one of its own bars:
-- any widget may carry a bar's id, and a script may call OnChildAction with anything.
local gui = zq.gui
local window = zq.core.g_Application.GetMainWindow()
local timeline = __cast(window.GetWidget("timeline", true), gui.CTimeLineWidget)
local bar = timeline.AddAnimationBar("lamp", 7)
bar.InsertKeyPoint(10, false, 0)
bar.InsertKeyPoint(30, false, 0)
timeline.SetCurrentFrame(0, false)

for _, action in ipairs({ "key_point_selected", "animation_selected", "key_point_changed" }) do
    timeline.OnChildAction(action, gui.CWidget("animation_bar", 0, 0))
    timeline.OnChildAction(action, gui.CWidget("keypoint", 0, 0))
end
assert(bar.GetSelectedKeyPoint() == nil and timeline.GetSelectedKeyPoint() == nil)
assert(timeline.GetCurrentFrame() == 0 and timeline.EnumAnimationBars() == 1)

-- A part of the timeline that a script kept after its holder let go of it reads the timeline no more:
-- the ruler's drawer, replaced when its scale bar is loaded again, and the drawer that replaced it,
-- which the timeline still had when it went, are drawn in another window after the timeline is gone.
local drawer = window.GetWidget("drawer", true)
local empty = zq.core.CSettingsGroup("empty")
drawer.GetParentWidget().Load(empty, empty)
local current = window.GetWidget("drawer", true)
assert(current ~= drawer)
window.RemoveAllWidgets()
timeline, bar = nil, nil
collect()
local other = gui.CWindowPtrT(gui.CWindow())
other.SetSize(600, 200)
for _, kept in ipairs({ drawer, current }) do
    kept.SetSize(300, 20)
    other.AddWidget(kept)
end
other.Draw(zq.core.g_Application.GetRenderer())
