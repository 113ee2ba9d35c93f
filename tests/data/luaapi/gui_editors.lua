-- The timeline and the transformation tool as editor scripts use them. The window "editors" holds a
-- loaded timeline "timeline" (10 seconds at 10 frames a second, 5 pixels a frame after an offset of
-- 20) and a transformation tool "tool".
local gui = zq.gui
local misc = zq.misc
local window = zq.core.g_Application.GetMainWindow()
local timeline = __cast(window.GetWidget("timeline", true), gui.CTimeLineWidget)
local tool = __cast(window.GetWidget("tool", true), gui.CTransformationWidget)
assert(timeline and tool)

-- Constants and the nested classes.
local T = gui.CTransformationWidget
assert(T.FlagCanResize == 1 and T.FlagCanRotate == 2 and T.FlagCanDistort == 4 and T.FlagMaintainRatio == 8)
assert(T.NoDrag == 0 and T.DragPivotPoint == 3 and T.DragAll == 4)
local TL = gui.CTimeLineWidget
for _, name in ipairs({ "CKeyPointWidget", "CAnimationWidget", "CAnimationBarWidget", "CKeyPointWidgetPtrT",
                        "CAnimationWidgetPtrT", "CAnimationBarWidgetPtrT", "KeyPointIteratorT",
                        "ConstKeyPointIteratorT", "AnimationIteratorT", "ConstAnimationIteratorT",
                        "AnimationBarIteratorT", "ConstAnimationBarIteratorT" }) do
    assert(type(TL[name]) == "table", name)
end
assert(not pcall(TL), "timelines come from layouts")

-- Frames, times and pixels.
assert(timeline.GetFramesPerSecond() == 10 and timeline.GetTotalFrames() == 100)
assert(timeline.FrameToTime(10) == 1000 and timeline.TimeToFrame(330) == 3)
assert(timeline.GetFrameByPos(27) == 1 and timeline.GetFrameByPos(8) == -2 and timeline.GetPosByFrame(4) == 40)
timeline.SetCurrentFrame(12, false)
assert(timeline.GetCurrentFrame() == 12)
timeline.SetDraggable(false)
assert(timeline.IsDraggable() == false)

-- Rows: none yet; a missing user data answers nil from the non-const overload without a report.
assert(timeline.EnumAnimationBars() == 0)
assert(timeline.GetAnimationBarByUserData(7) == nil)
local lamp = timeline.AddAnimationBar("lamp", 7)
local door = timeline.AddAnimationBar("door", 8)
assert(timeline.EnumAnimationBars() == 2 and lamp.GetUserData() == 7)
assert(timeline.GetAnimationBarByUserData(8).GetUserData() == 8)

-- Key points in any order come out in frame order, with a span between neighbours.
for _, frame in ipairs({ 30, 10, 20 }) do
    lamp.InsertKeyPoint(frame, false, frame * 2)
end
-- The key point already there comes back as it is.
assert(lamp.InsertKeyPoint(20, true, 0).IsInterpolate() == false)
assert(lamp.EnumKeyPoints() == 3 and lamp.GetKeyPointByFrame(25) == nil)
assert(lamp.GetNearestKeyPointByFrame(25).GetFrame() == 20)
local frames = {}
local it = lamp.GetKeyPoints()
while not it.IsEnd() do
    table.insert(frames, it.Get().GetFrame())
    it.Next()
end
assert(table.concat(frames, ",") == "10,20,30")
local spans = {}
local sit = lamp.GetAnimations()
while not sit.IsEnd() do
    local span = sit.Get()
    table.insert(spans, span.GetLeft().GetFrame() .. "-" .. span.GetRight().GetFrame())
    sit.Next()
end
assert(table.concat(spans, ",") == "10-20,20-30")

-- A span's assignment is its left key point's interpolation.
local first = lamp.GetAnimations().Get()
first.SetAssigned(true)
assert(lamp.GetKeyPointByFrame(10).IsInterpolate())

-- Key points answer their own methods, not those of a widget.
local kp = lamp.GetKeyPointByFrame(30)
kp.SetFrame(35, false)
assert(kp.GetFrame() == 35 and kp.IsSelected() == false)
kp.SetLock(true)
kp.SetFrame(40, false)
assert(kp.IsLock() and kp.GetFrame() == 35)
kp.SetState(1)
kp.AddStateImage(1, "puff")
kp.ClearStates()
assert(reported(function() return kp.SetOffset end, "unknown symbol SetOffset") == nil)
assert(lamp.IsKeyPointSelected() == false and lamp.GetSelectedKeyPoint() == nil)
assert(timeline.GetSelectedKeyPoint() == nil and timeline.GetSelectedAnimation() == nil)

-- Each row is a pair of the bar and its caption.
local rows = {}
local rit = timeline.GetAnimationBars()
while not rit.IsEnd() do
    local row = rit.Get()
    table.insert(rows, row.first.GetUserData() .. "=" .. row.second.GetText().c_str())
    rit.Next()
end
assert(table.concat(rows, ",") == "7=lamp,8=door")

-- Removal.
assert(lamp.RemoveKeyPoint(lamp.GetKeyPointByFrame(20)))
assert(lamp.EnumKeyPoints() == 2 and lamp.GetAnimations().Get().GetRight().GetFrame() == 35)
assert(timeline.RemoveAnimationBar(door) and timeline.EnumAnimationBars() == 1)
timeline.SetScrollValue(false, 2)
assert(timeline.GetScrollValue(false) == 2)
lamp.Clear()
assert(lamp.EnumKeyPoints() == 0)
timeline.Clear()
assert(timeline.EnumAnimationBars() == 0 and timeline.GetAnimationBarByUserData(7) == nil)

-- The transformation tool on a 100 x 50 rectangle centred on (300, 300).
local function rectangle(x, y)
    local contour = misc.Poly4()
    local corners = { { -50, -25 }, { 50, -25 }, { 50, 25 }, { -50, 25 } }
    for i, c in ipairs(corners) do
        local p = contour.Point(i - 1)
        p.X, p.Y = c[1], c[2]
    end
    return misc.Location(misc.FloatVector(x, y), contour, 0)
end
tool.SetLocation(rectangle(300, 300))
tool.PivotToCenter()
local pivot = tool.GetPivot()
assert(pivot.X == 300 and pivot.Y == 300)
tool.SetTransformFlags(T.FlagCanResize + T.FlagMaintainRatio)
assert(tool.GetTransformFlags() == 9)
tool.Move(misc.FloatVector(10, -20))
local location = tool.GetLocation()
assert(location.Pos.X == 310 and location.Pos.Y == 280 and location.Angle == 0)
tool.SetPivot(misc.FloatVector(1, 2))
assert(tool.GetPivot().X == 1)
tool.BeginMoving(misc.FloatVector(0, 0))
assert(tool.GetDragType() == T.DragAll)
tool.EndMoving()
assert(tool.GetDragType() == T.NoDrag)

-- Carried locations come back moved with the tool into a location the script passes in.
tool.ResetTransformingLocations()
local out = misc.Location()
assert(tool.GetFirstTransformingLocation(out) == false)
tool.AddTransformingLocation(rectangle(100, 100))
tool.FitLocation(false)
assert(tool.GetLocation().Pos.X == 100)
tool.Move(misc.FloatVector(5, 0))
assert(tool.GetFirstTransformingLocation(out) == true)
assert(math.abs(out.Pos.X - 105) < 0.01 and math.abs(out.Pos.Y - 100) < 0.01)
assert(tool.GetNextTransformingLocation(out) == false)
tool.AdaptTransformingLocations()

-- Scripts may make a tool of their own.
local own = T("own")
assert(own.GetId().c_str() == "own" and own.GetTransformFlags() == 7)
