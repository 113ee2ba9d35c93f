-- The level's hover focus in the sample level played as the game plays it. A hovered object taken
-- out of the level by its own enter script, or a hovered member taken out of its group, leaves no
-- focus on freed memory: the level holds what it focuses, and drops the focus on what leaves it.
local host, level, window = start_sample_level()
local Object = qe.CBaseSceneObject
local function find(id)
    return level.FindObjectById(id, true, true)
end
-- The level host's collector too: its finished script threads held the objects they ran for.
local function collectBoth()
    collect()
    assert(host.Run("collectgarbage('collect') collectgarbage('collect')"))
    collect()
end

-- The lamp's enter script takes the lamp out of the level: the focus goes with it.
find("lamp").SetLuaScript("quest.heard = (quest.heard or '') .. 'enter;' quest.level.RemoveObject('lamp')",
    Object.ScriptMouseEnter)
find("lamp").SetLuaScript("quest.heard = (quest.heard or '') .. 'leave;'", Object.ScriptMouseLeave)
level.UpdateFocusedObject(find("lamp"))
collectBoth()
assert(find("lamp") == nil)
level.UpdateFocusedObject(find("chest"))
level.UpdateFocusedObject(nil)
assert(host.Run("assert(quest.heard == 'enter;', quest.heard)"))

-- A hovered state taken out of its group: the level still holds it, so its leave script runs on it.
local door = __cast(find("door"), qe.CSceneGroup)
door.GetStateById("door_closed").SetLuaScript("quest.heard = quest.heard .. 'closed left;'", Object.ScriptMouseLeave)
level.UpdateFocusedObject(door.GetStateById("door_closed"))
door.RemoveChild(door.GetStateById("door_closed"))
level.GetSceneById("hall").UpdateTotalChildList()
collectBoth()
level.UpdateHint(find("chest"))
level.UpdateFocusedObject(find("chest"))
assert(host.Run("assert(quest.heard == 'enter;closed left;', quest.heard)"))
assert(qe.OnClose(host))
