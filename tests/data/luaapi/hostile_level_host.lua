-- The sample level played as the game plays it (a level host, the level from the quest data, the
-- game's window; see quest.lua), then its host dropped without qe.OnClose: the window still shows
-- the level's scene, whose level went with the host. The next frames update and draw the scene
-- without its level.
local renderer = zq.core.g_Application.GetRenderer()

local host, level, window = start_sample_level()
window.Update()
window.Draw(renderer)

host, level = nil, nil
collect()
assert(zq.lua.CLua.GetLua("qe_level") == nil)
for frame = 1, 2 do
    window.Update()
    window.Draw(renderer)
end
