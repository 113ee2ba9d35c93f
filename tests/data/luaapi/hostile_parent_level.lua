-- A scene's level is a link that holds no reference (the level holds its scenes): once the level is
-- gone the scene answers nil, and draws without it.
local renderer = zq.core.g_Application.GetRenderer()

local scene = qe.CScene()
local level = qe.CLevel()
level.SetId("house")
level.InsertScene(qe.CScenePtrT(scene), nil)
assert(scene.GetParentLevel().GetId().c_str() == "house")
level = nil
collect()
assert(scene.GetParentLevel() == nil)
scene.DrawGame(renderer)

-- Set by a script to a level nothing keeps.
scene.SetParentLevel(qe.CLevel())
collect()
assert(scene.GetParentLevel() == nil)

-- A scene taken from a level that then goes; the level's clone keeps links to itself only.
local original = qe.CLevel()
original.SetId("original")
local hall = qe.CScene()
hall.SetId("hall")
original.InsertScene(qe.CScenePtrT(hall), nil)
local clone = original.Clone()
clone.SetId("clone")
original = nil
collect()
assert(hall.GetParentLevel() == nil)
assert(clone.GetScenes().Get().GetParentLevel().GetId().c_str() == "clone")
