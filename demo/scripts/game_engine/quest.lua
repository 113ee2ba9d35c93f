-- The level's scripts, run in the level host "qe_level" by qe.StartLevel: the level's widgets (scene,
-- inventory box, back arrow, cursor layer), the click protocol the scene widget calls, a scheduler
-- of script threads over the thread manager, and the level "house".
--
-- Playing a level from the game's host "main" (which has zq, qe and the game's API bound):
--
--   level_host = zq.lua.CLua("qe_level", true)          -- keep it while the level runs
--   zq.lua.BindZQ(level_host)
--   __QEBindGame(level_host)
--   qe.g_QuestData.Instance().Load()                      -- once: the quest cache, else the XML
--   level = qe.g_QuestData.Instance().CreateLevel("house") -- keep it too (a CLevelPtrT)
--   qe.StartLevel(level_host, window, level, "OnLevelEnd", nil, "", "", "", false)
--
-- qe.StartLevel binds qe and vminigames into the host, loads this file there and calls
-- quest.StartLevel below, which answers 1 when the level runs (0: no level). Its arguments:
--   window      a zq.gui.CWindow: the level's widgets go into it, as one full-screen widget
--               "quest_root" laid on top of the window's other children. Without a window the
--               widget is made all the same and a C++ host adds quest.root itself.
--   level       the level to play (a qe.CLevel); its first scene is shown by its start script.
--   text A      the name of a global function of the host "main" (a dotted path is fine) that is
--               called as f(level_id, result) when the level ends, that is when its mini-game
--               reports "end_game" (result: the mini-game's result, 1 for a win). Empty: none.
--               The "end_game" action also bubbles on to the window, for a window that prefers
--               its own OnChildAction.
--   text B      the way back of a level played on: the ids of the scenes the back arrow led through
--               when the level was left, separated by blanks (quest.WayBack gave them). Empty: the
--               level's first scene lies behind any other scene the level starts in.
--   the rest    settings, wide text, flag: not used by this level.
--
-- The function named by text A runs while the level host is inside a script, so it must not
-- drop the last reference to the level host there: it should close the level on a later frame.
-- Closing: qe.OnClose(level_host) (or quest.OnClose in the level host) takes the level's widgets
-- out of the window, stops its script threads, clears the game cursor and answers true; the game
-- then drops its references to the host and the level. A level started again in the same host
-- closes the running one first. Each frame the game's update runs the thread manager
-- ("ManageThreads" here) and the effects list, as the game application does. A game that puts a
-- window of its own over the level calls quest.Hold(true) in the level host, and quest.Hold(false)
-- once it is gone: meanwhile the level draws nothing at the pointer.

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

-- The object the pointer was over belongs to the scene going away: it loses the focus and its
-- hint now, not when the mouse next moves.
function quest.DropFocus()
  if quest.level then
    quest.level.UpdateFocusedObject(nil)
  end
end

-- A close-up closed (by close_scene, the back arrow or its own close button) leaves the scene.
function quest.OnCloseScene(widget)
  quest.closed_scenes = (quest.closed_scenes or 0) + 1
  quest.DropFocus()
  local scene = widget.GetScene()
  if scene then
    scene.ClearFlag(qe.CScene.FlagMainScene)
  end
  if quest.closeup and quest.closeup.GetSceneId().c_str() == widget.GetSceneId().c_str() then
    quest.closeup = nil
  end
  local parent = widget.GetParentWidget()
  if parent then
    parent.RemoveWidget(widget)
  end
end

function quest.OnLevelChanged()
  quest.UpdateBackArrow()
end

---------------------------------------------------------------------------------------------------
-- What the level's object scripts call.

quest.messages = {}

function say(what)
  table.insert(quest.messages, what)
end

-- The pointer's look over hot spots (the enter and leave scripts of areas).
function cursor_look()
  quest.SetPointer(zq.gui.CCursor.CursorHand)
end
function cursor_exit()
  quest.SetPointer(zq.gui.CCursor.CursorHand)
end
function cursor_normal()
  quest.SetPointer(zq.gui.CCursor.CursorPointer)
end

function quest.SetPointer(kind)
  quest.pointer = kind
  zq.gui.g_Cursor.Instance().SetCursor(kind)
end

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

-- Takes the carried item out of the box for good. The item is marked as needed no more, so that
-- the level's saved state tells it from an item still in the box (both are removed from the scene).
local function UseUp(id)
  local item = quest.level.FindObjectById(id, false, true)
  if item then
    item.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagDoNotNeed)
  end
  quest.box.RemoveObject(id)
  quest.carried = nil
  qe.g_Cursor.Instance().ClearCursor(false)
end

function use_door(self)
  AsGroup(self).SetCurrent("door_open", false, 300, nil)
  quest.SetModifyFlag(true)
end

-- The scene the player is in, and a close-up open over it, carry FlagMainScene, so that the level's
-- saved state keeps where the player was. A scene that replaces another takes the mark from every
-- scene but the close-ups.
local function MarkMainScene(scene)
  local Scene = qe.CScene
  if not scene.ReadFlag(Scene.FlagSceneInNewWindow) then
    local scenes = quest.level.GetScenes()
    while not scenes.IsEnd() do
      local other = scenes.Get()
      if not other.ReadFlag(Scene.FlagSceneInNewWindow) then
        other.ClearFlag(Scene.FlagMainScene)
      end
      scenes.Next()
    end
  end
  scene.RaiseFlag(Scene.FlagMainScene)
end

-- Shows a scene: one in its own window opens as a close-up over the current scene, any other
-- replaces the current scene, which the back arrow then leads back to.
function show_scene(id, going_back)
  local scene = quest.level.GetSceneById(id)
  if not scene then
    return
  end
  quest.DropFocus()
  if scene.ReadFlag(qe.CScene.FlagSceneInNewWindow) then
    -- A child of the scene widget, which offers it the clicks first and closes it.
    local widget = qe.CSceneWidget()
    widget.SetScene(scene)
    quest.scene_widget.AddWidget(widget)
    quest.closeup = widget
  else
    local current = quest.scene_widget.GetSceneId().c_str()
    if not going_back and current ~= "" and current ~= id then
      table.insert(quest.history, current)
    end
    quest.scene_widget.SetScene(scene)
  end
  MarkMainScene(scene)
  scene.RunSceneScript()
  quest.SetModifyFlag(true)
  quest.UpdateBackArrow()
end

function close_scene()
  if quest.closeup then
    quest.scene_widget.CloseChildSceneById(quest.closeup.GetSceneId().c_str())
  end
  quest.SetModifyFlag(true)
  quest.UpdateBackArrow()
end

-- The scenes the back arrow leads through, the next one last, separated by blanks: for a game that
-- keeps them with the level's state and hands them back to StartLevel (text B).
function quest.WayBack()
  return table.concat(quest.history or {}, " ")
end

-- The back arrow: out of a close-up, else to the scene shown before this one.
function quest.GoBack()
  if quest.closeup then
    close_scene()
  elseif #quest.history > 0 then
    show_scene(table.remove(quest.history), true)
  end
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

-- Once unlocked the chest needs its key no more (kept in the level's state), and opens at a click.
function open_chest(self)
  local unlocked = self.ReadObjectFlag(qe.CBaseSceneObject.ObjectFlagDoNotNeed)
  if not unlocked and not quest.Carries("key") then
    say("locked")
    return
  end
  if not unlocked then
    UseUp("key")
    self.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagDoNotNeed)
  end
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
-- The inventory box: a strip of slots along the bottom edge showing quest.box, drawn and clicked
-- here. A click on an item runs the item's inventory script, which puts it on the cursor.

inventory_box = { slot = 72, slots = 8, height = 64 }

-- One table for every widget of this kind.
function inventory_box.__CreateInstance()
  return ""
end

function inventory_box.Create()
  local box = qe.CObjectsBoxWidget()
  box.SetSize(inventory_box.slot * inventory_box.slots, inventory_box.height)
  box.SetOffset((1024 - inventory_box.slot * inventory_box.slots) / 2, 768 - inventory_box.height)
  box.SetLua("qe_level")
  box.SetOverloadTable("inventory_box")
  return box
end

-- The item of the slot under a point of the box, nil for an empty slot.
function inventory_box.ItemAt(point)
  local index = math.floor(point.X / inventory_box.slot)
  if point.X < 0 or index >= quest.box.EnumObjects() then
    return nil
  end
  return quest.box.GetObject(index)
end

-- A dark strip with gold slot frames. Four numbers make a colour as (alpha, red, green, blue).
function inventory_box.DoDraw(widget, renderer)
  local size = widget.GetSize()
  local color = zq.graphics.Color(160, 0, 0, 0)
  renderer.RenderFilledPoly4(zq.misc.Poly4FromRect(zq.misc.FloatRect(0, 0, size.X, size.Y)), color)
  local frame = zq.graphics.Color(255, 200, 170, 90)
  for i = 0, inventory_box.slots - 1 do
    local x = i * inventory_box.slot
    renderer.RenderRect(zq.misc.FloatRect(x + 2, 2, inventory_box.slot - 4, size.Y - 4), frame)
  end
  local fit = inventory_box.slot - 16
  for i = 0, quest.box.EnumObjects() - 1 do
    local state = quest.box.GetObject(i).InventState
    if state then
      local object_size = state.GetSize()
      if object_size.X > 0 and object_size.Y > 0 then
        local s = math.min(fit / object_size.X, fit / object_size.Y)
        renderer.PushState()
        renderer.ApplyMatrix(zq.misc.MatrixTranslation((i + 0.5) * inventory_box.slot, size.Y / 2))
        renderer.ApplyMatrix(zq.misc.MatrixScale(s, s))
        state.Draw(renderer)
        renderer.PopState()
      end
    end
  end
  return true
end

function inventory_box.OnMouseDown(widget, point, button, modifiers, broadcast)
  if broadcast then
    return false
  end
  local item = inventory_box.ItemAt(point)
  if item then
    quest.scene_widget.RunIventoryClickScript(item.Item)
  end
  -- The strip keeps every press inside it from the scene behind.
  return true
end

-- The strip hides the scene under it: the object the pointer came from loses its hint.
function inventory_box.OnMouseMove(widget, point, modifiers, broadcast)
  if broadcast then
    return false
  end
  quest.DropFocus()
  return true
end

---------------------------------------------------------------------------------------------------
-- The cursor layer: a full-screen widget above everything that draws the game cursor (the carried
-- item and the hint). It takes no input. The level calls SetGameCursor and DropGameCursor as the
-- mouse enters and leaves objects.

cursor_lua_widget = {}

-- One table for every widget of this kind.
function cursor_lua_widget.__CreateInstance()
  return ""
end

function cursor_lua_widget.Create()
  local layer = zq.gui.CLuaWidget("game_cursor", 0, 0)
  layer.SetLayer(zq.gui.CWidget.LayerAlwaysOnTop)
  layer.SetSize(1024, 768)
  layer.AddFlags(zq.gui.CBaseWidget.FlagDisabled)
  layer.SetLua("qe_level")
  layer.SetOverloadTable("cursor_lua_widget")
  return layer
end

-- While the game holds the level (a window of its own over it), the pointer is not the level's: the
-- object under it loses the focus and its hint, and the cursor layer (the carried item) is not drawn.
-- Both are back once the hold ends, the hint as the pointer next moves over an object.
function quest.Hold(held)
  if held then
    quest.DropFocus()
  end
  local layer = quest.cursor_layer
  if layer then
    local hidden = zq.gui.CBaseWidget.FlagHidden
    if held then
      layer.AddFlags(hidden)
    else
      layer.RemFlags(hidden)
    end
  end
end

function cursor_lua_widget.DoDraw(widget, renderer)
  qe.g_Cursor.Instance().Draw(renderer)
  return true
end

function cursor_lua_widget.SetGameCursor(id)
  cursor_lua_widget.over = id
  quest.SetPointer(zq.gui.CCursor.CursorHand)
end

function cursor_lua_widget.DropGameCursor()
  cursor_lua_widget.over = nil
  quest.SetPointer(zq.gui.CCursor.CursorPointer)
end

---------------------------------------------------------------------------------------------------
-- The level's root widget: it holds the others and takes the back arrow's presses. The arrow is an
-- alpha image widget, which takes presses on its opaque pixels but reports none; the root asks it
-- first, so a press on its transparent corners reaches the scene behind. While the lights-out board
-- is up it holds the player: the board takes what the mouse does over it, and nothing else of the
-- level (the scene, the back arrow, the inventory strip) takes a press, nor shows a hint. The game
-- window's Menu button lies above the level and keeps its own.

quest_root = {}

-- One table for every widget of this kind.
function quest_root.__CreateInstance()
  return ""
end

function quest_root.Create()
  local root = zq.gui.CLuaWidget("quest_root", 0, 0)
  root.SetSize(1024, 768)
  root.SetLua("qe_level")
  root.SetOverloadTable("quest_root")
  return root
end

-- Whether the board is up and the point (in the root's coordinates) lies off it.
function quest.OffBoard(point)
  local game = quest.minigame
  if not game then
    return false
  end
  local at, size = game.GetOffset(), game.GetSize()
  return point.X < at.X or point.Y < at.Y or point.X >= at.X + size.X or point.Y >= at.Y + size.Y
end

function quest_root.OnMouseDown(widget, point, button, modifiers, broadcast)
  if not broadcast and quest.minigame then
    return quest.OffBoard(point)
  end
  local arrow = quest.back_arrow
  if broadcast or not arrow or quest.IsHidden(arrow) then
    return false
  end
  local at = arrow.GetOffset()
  local local_point = zq.misc.IntVector(point.X - math.floor(at.X), point.Y - math.floor(at.Y))
  if arrow.OnMouseDown(local_point, button, modifiers, false) then
    quest.GoBack()
    return true
  end
  return false
end

function quest_root.OnMouseUp(widget, point, button, modifiers, broadcast)
  return not broadcast and quest.OffBoard(point)
end

function quest_root.OnDoubleClick(widget, point, modifiers, broadcast)
  return not broadcast and quest.OffBoard(point)
end

function quest_root.OnMouseMove(widget, point, modifiers, broadcast)
  if broadcast or not quest.minigame then
    return false
  end
  quest.DropFocus()
  quest.SetPointer(zq.gui.CCursor.CursorPointer)
  return quest.OffBoard(point)
end

function quest_root.OnChildAction(widget, action, sender)
  if action == "mouse_move" then
    -- Over the arrow's opaque part, which hides the scene under it: the object the pointer came
    -- from loses its hint, as over the inventory strip.
    quest.DropFocus()
    quest.SetPointer(zq.gui.CCursor.CursorHand)
    return true
  end
  if action == "end_game" then
    quest.OnEndGame(sender)
  end
  -- Everything else goes on to the window.
  return false
end

function quest.IsHidden(widget)
  return math.floor(widget.GetFlags() / zq.gui.CBaseWidget.FlagHidden) % 2 == 1
end

function quest.UpdateBackArrow()
  local arrow = quest.back_arrow
  if not arrow then
    return
  end
  if quest.closeup or #quest.history > 0 then
    arrow.RemFlags(zq.gui.CBaseWidget.FlagHidden)
  else
    arrow.AddFlags(zq.gui.CBaseWidget.FlagHidden)
  end
end

---------------------------------------------------------------------------------------------------
-- The lights-out mini-game: 3 x 3 lamps; a press toggles a lamp and its four neighbours; the game
-- ends when every lamp is off.

lights = { size = 3, cell = 80 }

-- One table for every widget of this kind.
function lights.__CreateInstance()
  return ""
end

function quest.StartLights()
  local game = vminigames.CMiniGameWidget("lights")
  game.SetGroupScriptName("lights.")
  game.SetOnMouseDownScriptName("OnMouseDown")
  game.SetOnMouseMoveScriptName("OnMouseMove")
  game.SetOnPreferredSizeScriptName("OnPreferredSize")
  game.SetOnLoadScriptName("lights.OnLoad", "qe_level")
  local side = lights.size * lights.cell
  game.SetSize(side, side)
  game.SetOffset((1024 - side) / 2, (768 - side) / 2)
  -- The lamps are drawn by a board under the game's own input handling.
  local board = zq.gui.CLuaWidget("lights_board", 0, 0)
  board.SetSize(side, side)
  board.AddFlags(zq.gui.CBaseWidget.FlagDisabled)
  board.SetLua("qe_level")
  board.SetOverloadTable("lights")
  game.AddWidget(board)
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

-- The board hides the scene under it: a move over it reaches nothing behind.
function lights.OnMouseMove(game, point, modifiers, broadcast)
  return not broadcast
end

-- The board: lit lamps yellow, dark ones grey, on a near-black backing; colours as (alpha, red, green, blue).
function lights.DoDraw(board, renderer)
  local lit = zq.graphics.Color(255, 255, 220, 60)
  local dark = zq.graphics.Color(255, 60, 60, 70)
  local c = lights.cell
  renderer.RenderFilledPoly4(zq.misc.Poly4FromRect(zq.misc.FloatRect(0, 0, lights.size * c, lights.size * c)),
                             zq.graphics.Color(255, 20, 20, 24))
  for y = 0, lights.size - 1 do
    for x = 0, lights.size - 1 do
      local rect = zq.misc.FloatRect(x * c + 6, y * c + 6, c - 12, c - 12)
      renderer.RenderFilledPoly4(zq.misc.Poly4FromRect(rect), lights.on[y * lights.size + x] and lit or dark)
    end
  end
  return true
end

---------------------------------------------------------------------------------------------------
-- The end of the level.

function quest.OnEndGame(game)
  if quest.finished then
    return
  end
  quest.finished = true
  -- The sender reaches scripts as a plain widget.
  local minigame = game and __cast(game, "vminigames.CMiniGameWidget")
  quest.result = minigame and minigame.GetGameResult() or 0
  local level_id = quest.level.GetId().c_str()
  say("level " .. level_id .. " solved")
  if quest.on_end ~= "" then
    local main = zq.lua.CLua.GetLua("main")
    if main then
      main.Run(string.format("%s(%q, %s)", quest.on_end, level_id, tostring(quest.result)))
    end
  end
end

---------------------------------------------------------------------------------------------------
-- Starting and closing the level.

function quest.AddWidget(widget)
  if quest.root then
    quest.root.AddWidget(widget)
  end
end

function quest.RemoveWidget(widget)
  if quest.root then
    quest.root.RemoveWidget(widget)
  end
end

-- The level's clock, made at each start; a level started again in the same host drops the old one.
function quest.DropTimer()
  if quest.timer and zq.core.g_Application then
    qe.g_LuaThreadManager.Instance().SetTimer(nil)
    zq.core.g_Application.GetTimeManager().RemoveGroupTimer(quest.timer)
  end
  quest.timer = nil
end

function quest.StartLevel(window, level, on_end, settings, wide_text, way_back, flag)
  if not level then
    return 0
  end
  -- A level started again in this host first takes the running one out.
  if quest.root then
    quest.OnClose()
  end
  quest.window = window
  quest.level = level
  -- Areas are hot spots the player finds by the pointer; their outlines are for the editor.
  level.SetShowChildSceneAreas(false)
  quest.on_end = on_end or ""
  quest.box = qe.CObjectsBox()
  quest.messages = {}
  quest.history = {}
  quest.carried = nil
  quest.closeup = nil
  quest.minigame = nil
  quest.finished = false
  threads = {}
  click_thread = nil
  click_pending = false

  local manager = qe.g_LuaThreadManager.Instance()
  manager.SetLua(zq.lua.CLua.GetLua("qe_level"))
  quest.DropTimer()
  local app = zq.core.g_Application
  if app then
    quest.timer = app.GetTimeManager().AttachGroupTimer("quest_level", nil)
    manager.SetTimer(quest.timer)
  end
  qe.CSceneWidget.ClearScriptCache()
  local cursor = qe.g_Cursor.Instance()
  cursor.ClearCursor(true)
  cursor.SetHintFont("hint_font_18")
  __g_InitScript()

  -- Back to front: the scene, the back arrow, the inventory box; the cursor layer is always on top.
  quest.root = quest_root.Create()
  quest.scene_widget = qe.CSceneWidget()
  quest.AddWidget(quest.scene_widget)
  quest.back_arrow = qe.CAlphaImageWidget("quest_back_arrow", "back_arrow", 0, 0)
  quest.back_arrow.SetOffset(16, 768 - 64)
  quest.AddWidget(quest.back_arrow)
  quest.inventory = inventory_box.Create()
  quest.AddWidget(quest.inventory)
  quest.cursor_layer = cursor_lua_widget.Create()
  quest.AddWidget(quest.cursor_layer)
  quest.UpdateBackArrow()
  if window then
    window.AddWidget(quest.root)
  end

  -- Where the player was, read before the start script shows the first scene and moves the mark.
  local main, closeup = quest.MarkedScenes(level)
  quest.PlayOn(level)
  level.RunLevelScript()
  level.RunStartLevelScript()
  quest.ShowWhereLeft(main, closeup, way_back)
  return 1
end

-- The ids of the scene and of the close-up that carry FlagMainScene (nil for none): where the
-- player was when the level's state was saved.
function quest.MarkedScenes(level)
  local Scene = qe.CScene
  local main, closeup
  local scenes = level.GetScenes()
  while not scenes.IsEnd() do
    local scene = scenes.Get()
    if scene.ReadFlag(Scene.FlagMainScene) then
      if scene.ReadFlag(Scene.FlagSceneInNewWindow) then
        closeup = closeup or scene.GetId().c_str()
      else
        main = main or scene.GetId().c_str()
      end
    end
    scenes.Next()
  end
  return main, closeup
end

-- After the start script has shown the first scene, the player goes back to the scene they left
-- and the close-up they had open, with the back arrow leading the way it led (without a way back
-- the first scene stays behind the arrow, as when they walked). The gem on the pedestal means the
-- lights-out game was on: it starts again, afresh.
function quest.ShowWhereLeft(main, closeup, way_back)
  if main and main ~= quest.scene_widget.GetSceneId().c_str() then
    show_scene(main)
  end
  if way_back and way_back ~= "" then
    quest.history = {}
    for id in string.gmatch(way_back, "%S+") do
      table.insert(quest.history, id)
    end
    quest.UpdateBackArrow()
  end
  if closeup then
    show_scene(closeup)
  end
  local pedestal = quest.level.FindObjectById("pedestal", false, true)
  if pedestal and AsGroup(pedestal).IsCurrent("pedestal_gem") then
    quest.StartLights()
  end
end

-- A level whose saved state was read into it before the start is played on from there: the items
-- taken and not used up go back into the box, in the level's order. A flowerbed dug while the level
-- was left before its gem showed shows the gem.
function quest.PlayOn(level)
  local Object = qe.CBaseSceneObject
  local scenes = level.GetScenes()
  while not scenes.IsEnd() do
    local objects = scenes.Get().GetObjects()
    while not objects.IsEnd() do
      local object = objects.Get()
      if object.ReadObjectFlag(Object.ObjectFlagRemoved) and not object.ReadObjectFlag(Object.ObjectFlagDoNotNeed) then
        quest.box.InsertObject(qe.CBaseSceneObjectPtrT(object), nil)
      end
      objects.Next()
    end
    scenes.Next()
  end
  local flowerbed = level.FindObjectById("flowerbed", false, true)
  local gem = level.FindObjectById("gem", false, true)
  if flowerbed and gem and AsGroup(flowerbed).IsCurrent("flowerbed_dug") then
    gem.ClearObjectFlag(Object.ObjectFlagHidden)
  end
end

function quest.OnClose()
  if quest.root then
    local parent = quest.root.GetParentWidget()
    if parent then
      parent.RemoveWidget(quest.root)
    end
  end
  threads = {}
  click_thread = nil
  qe.g_LuaThreadManager.Instance().Clear()
  qe.g_Cursor.Instance().ClearCursor(true)
  qe.g_EffectsList.Instance().Clear()
  qe.CSceneWidget.ClearScriptCache()
  quest.DropTimer()
  quest.root = nil
  quest.window = nil
  return true
end
