-- The game's main script. The game runs it at start-up, calls Init before the declarations are
-- loaded, Run once loading is complete, and quest.OnClose when it is asked to close.

quest = quest or {}

function Init()
end

function Run()
end

function quest.OnClose()
end
