-- Numbers that are not numbers: NaN is refused with a report and the value kept; infinities and
-- other values out of range are brought into the range. No value becomes NaN for good.
local gui = zq.gui
local puff = zq.graphics.CImage("puff")
local nan, inf = 0 / 0, 1 / 0

local slider = gui.CSliderWidget(puff, puff, "slider", 0, 0)
slider.SetValue(0.25, false)
reported(function() slider.SetValue(nan, true) end, "widget slider: SetValue(NaN) refused")
assert(slider.GetValue() == 0.25)
slider.SetValue(-inf, false)
assert(slider.GetValue() == 0)

-- A progress bar shows its value as the width of its progress part, beside its full-width frame.
local bar = gui.CProgressBarWidget("bar", 0, 0)
bar.SetImages(puff, puff)
bar.SetSize(100, 10)
local function PartWidths()
    local widths = {}
    local it = bar.GetWidgets()
    while not it.IsEnd() do
        table.insert(widths, it.Get().GetSize().X)
        it.Next()
    end
    table.sort(widths)
    return table.concat(widths, ",")
end
bar.SetValue(0.5)
reported(function() bar.SetValue(nan) end, "widget bar: SetValue(NaN) refused")
assert(PartWidths() == "50,100")
bar.SetValue(inf)
assert(PartWidths() == "100,100")

local scroll = gui.CScrollWidget(puff, puff, puff, puff, true, "scroll", 0, 0)
scroll.SetMaxValue(10)
scroll.SetPageSize(2)
scroll.SetValue(4)
reported(function() scroll.SetValue(nan) end, "widget scroll: SetValue(NaN) refused")
reported(function() scroll.SetMaxValue(nan) end, "widget scroll: SetMaxValue(NaN) refused")
reported(function() scroll.SetPageSize(nan) end, "widget scroll: SetPageSize(NaN) refused")
assert(scroll.GetValue() == 4 and scroll.GetMaxValue() == 10 and scroll.GetPageSize() == 2)
-- An endless range is the largest finite one; the value stays a number within it.
scroll.SetMaxValue(inf)
local value, max = scroll.GetValue(), scroll.GetMaxValue()
assert(value == value and max < inf and value <= max)
scroll.SetValue(inf)
assert(scroll.GetValue() == scroll.GetMaxValue() - scroll.GetPageSize())
scroll.SetMaxValue(10)
assert(scroll.GetValue() == scroll.GetValue() and scroll.GetValue() <= 10)
scroll.SetValue(-inf)
assert(scroll.GetValue() == 0)

-- Game options: volumes lie in 0..100, the difficulty is one of the levels.
local options = tavo.g_GameOptions.Instance()
local O = tavo.CGameOptions
options.SetSoundVolume(40)
reported(function() options.SetSoundVolume(nan) end, "options: SetSoundVolume(NaN) refused")
reported(function() options.SetMusicVolume(nan) end, "options: SetMusicVolume(NaN) refused")
reported(function() options.SetVoiceVolume(nan) end, "options: SetVoiceVolume(NaN) refused")
assert(options.GetSoundVolume() == 40)
options.SetMusicVolume(inf)
options.SetVoiceVolume(-3)
assert(options.GetMusicVolume() == 100 and options.GetVoiceVolume() == 0)
options.SetBrightness(50)
reported(function() options.SetBrightness(nan) end, "options: SetBrightness refused: not a finite number")
reported(function() options.SetBrightness(-inf) end, "options: SetBrightness refused: not a finite number")
assert(options.GetBrightness() == 50)
options.SetDificultyLevel(O.DificultyLevelHard)
for _, level in ipairs({ -1, 2, 2 ^ 31 }) do
    reported(function() options.SetDificultyLevel(level) end, "refused: no such level")
end
assert(options.GetDificultyLevel() == O.DificultyLevelHard)

-- The level's set, bound into this host as a level host gets it: its whole numbers come from the
-- options in range.
__QEBindGame(zq.lua.CLua.GetLua("main"))
assert(tavo.GetSoundVolume() == 40 and tavo.GetMusicVolume() == 100)
reported(function() tavo.SetDificultyLevel(5) end, "difficulty 5 refused: no such level")
assert(tavo.GetDificultyLevel() == O.DificultyLevelHard)
