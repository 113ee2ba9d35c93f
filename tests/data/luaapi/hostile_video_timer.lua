-- A video player's timer lives in the group timer the script gives it; destroying the group takes
-- the timer with it. The player then stands still instead of reading the timer that is gone.
local time = zq.core.g_Application.GetTimeManager()
local group = time.AttachGroupTimer("video", nil)
local player = zq.graphics.CVideoPlayer(group)
assert(player.LoadFromFile(video_file))
player.Update()
group.Destroy()
local at = player.GetTime()
for i = 1, 4 do
    player.Update()
end
assert(player.GetTime() == at, player.GetTime())
