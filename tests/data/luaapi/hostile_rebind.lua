-- The level's set of the game API bound into the host "main" (as a script may do by mistake) brings
-- its functions and its constants-only options class, and strips nothing: the options class keeps
-- the methods the game's set gave it, for options reached before and after.
local main = zq.lua.CLua.GetLua("main")
local before = tavo.g_GameOptions.Instance()
before.SetSoundVolume(30)
__QEBindGame(main)
local after = tavo.g_GameOptions.Instance()
assert(after.GetSoundVolume() == 30 and before.GetSoundVolume() == 30)
after.SetMusicVolume(20)
assert(before.GetMusicVolume() == 20)
assert(tavo.CGameOptions.DificultyLevelHard == 1 and after.DificultyLevelNoirmal == 0)
assert(tavo.GetSoundVolume() == 30)
-- Again, and the whole sets again: nothing changes.
__QEBindGame(main)
zq.lua.BindZQ(main)
assert(tavo.g_GameOptions.Instance().GetMusicVolume() == 20)
local profiles = tavo.g_ProfileManager.Instance()
assert(profiles.GetProfile("nobody") == nil)
