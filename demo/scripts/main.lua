-- The game's main script. The game runs it at start-up, calls Init before the declarations are
-- loaded, Run once loading is complete, and quest.OnClose when it is asked to close.

quest = quest or {}

function Init()
  local app = zq.core.g_Application
  -- The game's own windows; their handlers live in scripts/menus.lua.
  app.GetSettings().LoadXml("properties/menus.xml")
  zq.lua.CLua.GetLua("main").LoadScript("scripts/menus.lua")
end

-- The loading window has done its work: the main menu takes its place.
function Run()
  Menu.Open()
end

function quest.OnClose()
  Game.Leave()
  return true
end
