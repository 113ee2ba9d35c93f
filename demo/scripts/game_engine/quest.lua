-- The level's scripts, run in the level host "qe_level" by qe.StartLevel: the click protocol the
-- scene widget calls, a scheduler of script threads over the thread manager, and the level "house".

quest = quest or {}

---------------------------------------------------------------------------------------------------
-- Script threads. Each object script runs as a coroutine; wait(ms) parks it until the thread
-- manager's clock has moved on by ms. CreateScript runs the new coroutine at once up to its first
-- yield, so whatever the script decides before waiting (the modify flag above all) is known when the
-- scene widget asks. ManageThreads, called every frame, resumes the rest.

local threads = {}
local click_thread = nil
local click_pending = false
local modified = false

local function Now()
  return qe.g_LuaThreadManager.Instance().GetElapsedTime()
end

local function Resume(entry, ...)
  local ok, wake = coroutine.resume(entry.co, ...)
  if not ok then
    qe.g_LuaThreadManager.Instance().Error(tostring(wake))
    entry.done = true
  elseif coroutine.status(entry.co) == "dead" then
    entry.done = true
  else
    entry.wake = wake or 0
  end
end

-- Parks the running script for ms of level time; outside a script thread it returns at once.
function wait(ms)
  if coroutine.running() then
    coroutine.yield(Now() + ms)
  end
end

function CreateScript(name, owner)
  local f = _G[name]
  if type(f) ~= "function" then
    qe.g_LuaThreadManager.Instance().Error("CreateScript: no function " .. tostring(name))
    return
  end
  local entry = { co = coroutine.create(f), wake = 0 }
  -- A click names its object first (quest.SetScriptObject); enter and leave scripts do not.
  if click_pending then
    click_thread = entry
    click_pending = false
  end
  Resume(entry, owner)
  if not entry.done then
    table.insert(threads, entry)
  end
end

function ManageThreads()
  local now = Now()
  local running = threads
  threads = {}
  for _, entry in ipairs(running) do
    if not entry.done and now >= entry.wake then
      Resume(entry)
    end
    if not entry.done then
      table.insert(threads, entry)
    end
  end
end

-- True while a click's script still runs (it waits for an animation, say): clicks are ignored then.
function IsClikThread()
  return click_thread ~= nil and not click_thread.done
end

---------------------------------------------------------------------------------------------------
-- The click protocol.

function quest.SetModifyFlag(flag)
  modified = flag
end

function quest.GetModifyFlag()
  return modified
end

function quest.SetClickPos(pos)
  quest.click_pos = zq.misc.FloatVector(pos)
end

function quest.SetScriptObject(object)
  quest.script_object = object
  click_pending = true
end

function pre_click_event()
  quest.clicks = (quest.clicks or 0) + 1
end

function post_click_event()
end

-- A click whose script did nothing with the carried item: the item goes back to the box.
function wrone_item_click()
  if not modified and quest.carried then
    quest.wrong_items = (quest.wrong_items or 0) + 1
  end
end

function empty_script_function(owner)
end

function wrong_click(pos)
  quest.wrong_clicks = (quest.wrong_clicks or 0) + 1
end

function clear_cursor()
  if not modified then
    quest.carried = nil
    qe.g_Cursor.Instance().ClearCursor(false)
  end
end

function quest.OnCloseScene(widget)
  quest.closed_scenes = (quest.closed_scenes or 0) + 1
end

function quest.OnLevelChanged()
end

function quest.OnClose()
  return true
end

---------------------------------------------------------------------------------------------------
-- What the level's object scripts call.

quest.messages = {}

function say(what)
  table.insert(quest.messages, what)
end

function cursor_look() end
function cursor_normal() end
function cursor_exit() end

-- Objects reach scripts as scene objects; a group's own operations need the group's class.
local function AsGroup(object)
  return __cast(object, "qe.CSceneGroup")
end

function quest.Carries(id)
  return quest.carried ~= nil and quest.carried == id
end

-- Picks a scene object into the inventory box.
function take_item(self)
  local id = self.GetId().c_str()
  self.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved)
  quest.box.InsertObject(qe.CBaseSceneObjectPtrT(self), nil)
  quest.SetModifyFlag(true)
  say("took " .. id)
end

-- An inventory item clicked: it goes onto the cursor.
function use_item(self)
  quest.carried = self.GetId().c_str()
  qe.g_Cursor.Instance().SetCursorObject(self)
  quest.SetModifyFlag(true)
end

-- Takes the carried item out of the box for good.
local function UseUp(id)
  quest.box.RemoveObject(id)
  quest.carried = nil
  qe.g_Cursor.Instance().ClearCursor(false)
end

function use_door(self)
  AsGroup(self).SetCurrent("door_open", false, 300, nil)
  quest.SetModifyFlag(true)
end

function show_scene(id)
  local scene = quest.level.GetSceneById(id)
  if not scene then
    return
  end
  if scene.ReadFlag(qe.CScene.FlagSceneInNewWindow) then
    local widget = qe.CSceneWidget()
    widget.SetScene(scene)
    quest.AddWidget(widget)
    quest.closeup = widget
  else
    quest.scene_widget.SetScene(scene)
  end
  scene.RunSceneScript()
  quest.SetModifyFlag(true)
end

function close_scene()
  if quest.closeup then
    quest.closeup.CloseScene()
    quest.RemoveWidget(quest.closeup)
    quest.closeup = nil
  end
  quest.SetModifyFlag(true)
end

function dig_flowerbed(self)
  if not quest.Carries("shovel") then
    say("need a shovel")
    return
  end
  -- The dug state fades in over the plain one; the gem shows when the fade is over.
  AsGroup(self).SetCurrent("flowerbed_dug", false, 400, nil)
  quest.SetModifyFlag(true)
  UseUp("shovel")
  wait(400)
  quest.level.FindObjectById("gem", false, true).ClearObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
end

function open_chest(self)
  if not quest.Carries("key") then
    say("locked")
    return
  end
  UseUp("key")
  show_scene("chest_closeup")
end

function place_gem(self)
  if not quest.Carries("gem") then
    say("an empty pedestal")
    return
  end
  UseUp("gem")
  AsGroup(self).SetCurrent("pedestal_gem", false, 0, nil)
  quest.SetModifyFlag(true)
  quest.StartLights()
end

---------------------------------------------------------------------------------------------------
-- The lights-out mini-game: 3 x 3 lamps; a press toggles a lamp and its four neighbours; the game
-- ends when every lamp is off.

lights = { size = 3, cell = 80 }

function quest.StartLights()
  local game = vminigames.CMiniGameWidget("lights")
  game.SetGroupScriptName("lights.")
  game.SetOnMouseDownScriptName("OnMouseDown")
  game.SetOnPreferredSizeScriptName("OnPreferredSize")
  game.SetOnLoadScriptName("lights.OnLoad", "qe_level")
  quest.minigame = game
  quest.AddWidget(game)
end

function lights.OnLoad(game)
  -- The lamps two presses (corner and opposite corner) away from dark.
  lights.on = {}
  for i = 0, 8 do
    lights.on[i] = false
  end
  lights.Toggle(0, 0)
  lights.Toggle(2, 2)
  lights.ended = false
end

function lights.Toggle(x, y)
  for _, d in ipairs({ { 0, 0 }, { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) do
    local cx, cy = x + d[1], y + d[2]
    if cx >= 0 and cx < lights.size and cy >= 0 and cy < lights.size then
      lights.on[cy * lights.size + cx] = not lights.on[cy * lights.size + cx]
    end
  end
end

function lights.Lit()
  local count = 0
  for i = 0, 8 do
    if lights.on[i] then
      count = count + 1
    end
  end
  return count
end

function lights.OnPreferredSize(game)
  return zq.misc.FloatVector(lights.size * lights.cell, lights.size * lights.cell)
end

function lights.OnMouseDown(game, point, button, modifiers, broadcast)
  if broadcast or lights.ended then
    return false
  end
  local x = math.floor(point.X / lights.cell)
  local y = math.floor(point.Y / lights.cell)
  if x < 0 or y < 0 or x >= lights.size or y >= lights.size then
    return false
  end
  lights.Toggle(x, y)
  if lights.Lit() == 0 then
    lights.ended = true
    game.SetGameResult(1)
    game.OnEndGame()
  end
  return true
end

---------------------------------------------------------------------------------------------------
-- Starting the level.

function quest.AddWidget(widget)
  if quest.window then
    quest.window.AddWidget(widget)
  end
end

function quest.RemoveWidget(widget)
  if quest.window then
    quest.window.RemoveWidget(widget)
  end
end

-- window: where the level is shown; level: the level made from the quest data.
function quest.StartLevel(window, level, text_a, settings, wide_text, text_b, flag)
  quest.window = window
  quest.level = level
  quest.box = qe.CObjectsBox()
  quest.messages = {}
  quest.carried = nil
  qe.g_LuaThreadManager.Instance().SetLua(zq.lua.CLua.GetLua("qe_level"))
  qe.CSceneWidget.ClearScriptCache()
  __g_InitScript()

  quest.scene_widget = qe.CSceneWidget()
  quest.AddWidget(quest.scene_widget)
  level.RunLevelScript()
  level.RunStartLevelScript()
  return 1
end
