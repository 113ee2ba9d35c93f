-- The game's windows: the main menu with its options, profiles and records windows, the game window
-- that plays the level "house", and the font viewer (F12). Each window comes from properties/menus.xml
-- and hands its input and its widgets' actions to the table of the same name below.

local gui = zq.gui

-- A window of properties/menus.xml, loaded; nil (with a log line) when the file lacks it.
local function LoadWindow(id, window)
  local settings = zq.core.g_Application.GetSettings()
  local element = settings.GetChild("menus", false).GetChildByAttributeRef("window", "id", id, false)
  if not element then
    zq.diag.LogA("game", zq.diag.LogError, "properties/menus.xml has no window '" .. id .. "'")
    return nil
  end
  window = window or gui.CWindowPtrT(gui.CWindow())
  window.Load(element, settings.GetChild("GUITemplates", false))
  return window
end

local function Widget(window, id, class)
  return __cast(window.GetWidget(id, true), class)
end

-- Where a window's offset counts from on the screen (the main menu's area, which every window opens
-- over): its parent window's place; the screen's corner for a window not open yet.
local function ParentAt(window)
  local parent = window.GetParentWindow()
  if parent then
    local at = parent.GetAbsPos(true)
    return at.X, at.Y
  end
  return 0, 0
end

-- Moves a window to x, y on the screen, kept inside it as far as its size allows.
local function PlaceOnScreen(window, x, y)
  local screen, size = Menu.window.GetSize(), window.GetSize()
  local left, top = ParentAt(window)
  x = math.max(0, math.min(x, screen.X - size.X))
  y = math.max(0, math.min(y, screen.Y - size.Y))
  window.SetOffset(math.floor(x - left), math.floor(y - top))
end

-- A text cut to its place on the screen is logged whole: the player may read there what the screen
-- could not show.
local function LogCut(window, id, text)
  zq.diag.LogA("game", zq.diag.LogInfo, "the text of \"" .. id .. "\" in \"" .. window.GetId().c_str() ..
    "\" is cut to the screen; whole, it reads: " .. text)
end

-- What the menus show is the players' and the system's own text (names, paths, reasons), never a
-- reference into the string table: a label reads "$12" as string 12, so each dollar sign is doubled.
local function FitPlain(label, text, width, height)
  return label.FitText((string.gsub(text, "%$", "$$")), width, height)
end

-- A label in a table's cell, which cannot grow: a text wider than the cell ends with "…" where the
-- cell ends.
local function ShowInCell(label, text)
  local cell = label.GetParentWidget()
  FitPlain(label, text, cell.GetSize().X - cell.GetInsets().Right - label.GetOffset().X, label.GetSize().Y)
end

-- A text shown in a label of a window: the label grows to it (a label of many lines downwards, at
-- its width; one of one line to the right, up to the window's edge or as wide as the room given),
-- and when it grows down, what lies below it in the window moves down as much and the window grows
-- with it, half of that upwards, staying on the screen. A text that fits changes nothing, nor does a
-- shorter one: the label keeps its size. The window grows no taller than the screen, so that what
-- lies below the label stays on it: a longer text is cut with "…" on the last line there is room
-- for (the log has it whole). A label in a table's cell is shortened to the cell instead.
local function ShowText(window, id, text, room)
  local label = Widget(window, id, gui.CLabelWidget)
  if label.GetParentWidget().GetId().c_str() ~= window.GetId().c_str() then
    ShowInCell(label, text)
    return
  end
  -- Sizes are read as numbers: a widget hands out its own vectors, which change with it.
  local width, height = label.GetSize().X, label.GetSize().Y
  local cut
  if label.GetWordBreak() then
    cut = FitPlain(label, text, width, height + Menu.window.GetSize().Y - window.GetSize().Y)
  else
    cut = FitPlain(label, text, room or window.GetSize().X - label.GetOffset().X, height)
  end
  if cut then
    LogCut(window, id, text)
  end
  label.ResizeToFitText(false)
  local grown = label.GetSize().Y - height
  if grown <= 0 then
    return
  end
  local bottom = label.GetOffset().Y + height
  local moved = false
  local widgets = window.GetWidgets()
  while not widgets.IsEnd() do
    local widget = widgets.Get()
    local at = widget.GetOffset()
    if at.Y >= bottom and widget.GetId().c_str() ~= id then
      widget.SetOffset(at.X, at.Y + grown)
      moved = true
    end
    widgets.Next()
  end
  if moved and window ~= Menu.window then
    local size, at = window.GetSize(), window.GetAbsPos(true)
    local x, y = at.X, at.Y
    window.SetSize(size.X, size.Y + grown)
    PlaceOnScreen(window, x, y - grown / 2)
  end
end

-- A notice in a label that is its window's last line (the menu's, the game's), shown over what the
-- window has below it: the label grows down as far as the window's lower edge, and a longer text is
-- cut with "…" on the last line there is room for (the log has it whole).
local function ShowNotice(window, id, text)
  local label = Widget(window, id, gui.CLabelWidget)
  local room = window.GetSize().Y - label.GetOffset().Y
  if FitPlain(label, text, label.GetSize().X, room) then
    LogCut(window, id, text)
  end
  label.ResizeToFitText(false)
  label.SetSize(label.GetSize().X, math.min(label.GetSize().Y, room))
end

local function SenderId(sender)
  return sender and sender.GetId().c_str() or ""
end

-- Texts that widgets and profiles hand out are their own strings, which change with them: a copy
-- as a Lua string.
local function Copy(text)
  if type(text) == "string" then
    return text
  end
  return text.c_str()
end

local function Profiles()
  return tavo.g_ProfileManager.Instance()
end

-- The saves' own words for the saves that did not reach the disk since this was last asked: "the
-- saves cannot be written" and why (the system's words, or what is in the way). Each failure is told
-- once; nil when every save reached the disk.
local function Unwritten()
  local why = Copy(tavo.CSavesFile.TakeFailure())
  if why == "" then
    return nil
  end
  return "the saves cannot be written (" .. why .. ")"
end

-- What was done and kept in the running game, told with why the saves do not keep it; nil when
-- they do.
local function KeptForThisRun(what)
  local unwritten = Unwritten()
  return unwritten and (what .. " for this run only: " .. unwritten)
end

-- What the player must know of the game's files changed on disk while it runs (an update copied over
-- game.pack, or the file was cut short), told once; nil when nothing is to be told. The game plays on
-- with what it has read, and the level is saved as it is left.
local function FilesChanged()
  local file = Copy(tavo.ChangedFiles.TakeUntold())
  if file == "" then
    return nil
  end
  if tavo.ChangedFiles.WasCutShort() then
    return "The game's file " .. file .. " was cut short while the game ran: what it lost is missing now. "
      .. "The level is saved as you leave it; restart the game once the file is whole again."
  end
  return "The game's file " .. file .. " was changed while the game ran. "
    .. "The level is saved as you leave it; restart the game to play with the new file."
end

-- Lines of text, the empty ones left out.
local function Lines(...)
  local lines = {}
  for _, line in ipairs({ ... }) do
    if line ~= "" then
      table.insert(lines, line)
    end
  end
  return table.concat(lines, "\n")
end

-- "a", "a and b", "a, b and c".
local function Listed(words)
  if #words < 2 then
    return words[1] or ""
  end
  return table.concat(words, ", ", 1, #words - 1) .. " and " .. words[#words]
end

-- The lines that tell the saves files the start could not read ({ kept = where, what = "the
-- records", alone = the line for it alone } each), with where each is kept. Files kept in one folder
-- are told in one line that names the folder once: under a long home folder the paths of three of
-- them would not fit under the menu.
local function Unread(files)
  local folder = #files > 1 and string.match(files[1].kept, "^(.*/)[^/]+$")
  local what, names = {}, {}
  for _, file in ipairs(files) do
    local at, name = string.match(file.kept, "^(.*/)([^/]+)$")
    if at ~= folder then
      folder = nil
      break
    end
    table.insert(what, file.what)
    table.insert(names, name)
  end
  local lines = {}
  if folder then
    local said = Listed(what)
    table.insert(lines, string.upper(string.sub(said, 1, 1)) .. string.sub(said, 2) ..
      " could not be read; they are kept in " .. folder .. " as " .. Listed(names))
  else
    for _, file in ipairs(files) do
      table.insert(lines, file.alone .. file.kept)
    end
  end
  return lines
end

---------------------------------------------------------------------------------------------------
-- The main menu: the game's main window once loading is over. The other windows open over it as
-- its child window, one at a time.

Menu = {}

function Menu.Open()
  Menu.window = LoadWindow("main_menu")
  zq.core.g_Application.SetMainWindow(Menu.window)
  Menu.ShowPlayer()
  -- A saves file the start could not read is told once, with where it is kept, so that the player
  -- knows "No player yet", the empty records or the default options are not all there was; and so
  -- are saves the start could not write, or could not find room for.
  local unread = {}
  for _, file in ipairs({
    { Profiles().TakeUnreadList(), "the list of players",
      "The list of players could not be read; it is kept in " },
    { tavo.g_RecordTable.Instance().TakeUnreadFile(), "the records",
      "The records could not be read; they are kept in " },
    { tavo.g_GameOptions.Instance().TakeUnreadFile(), "the options",
      "The options could not be read; they are kept in " },
  }) do
    local kept = Copy(file[1])
    if kept ~= "" then
      table.insert(unread, { kept = kept, what = file[2], alone = file[3] })
    end
  end
  local lines = Unread(unread)
  local unwritten = Unwritten()
  if unwritten then
    table.insert(lines, "Nothing is saved now: " .. unwritten)
  end
  Menu.Notice(table.concat(lines, "\n"))
  -- The theme loops under everything, at the music group's volume.
  Menu.Play("music_theme", 70, -1)
end

-- A sound of properties/sounds.xml; its group's volume (the options) applies. Answers the playing
-- sound's handle, 0 when none plays.
function Menu.Play(id, volume, repeats)
  return zq.core.g_Application.GetAudioManager().Play(id, 0, volume, 0, repeats, 1)
end

-- How far a line centred on the menu keeps from the screen's edges.
Menu.MARGIN = 16

-- The player's name under the title, centred under it; a name too wide for the screen ends in "…".
function Menu.ShowPlayer()
  local profile = Profiles().GetCurrentProfile()
  local text = profile and ("Player: " .. Copy(profile.GetName())) or "No player yet"
  local window = Menu.window
  local label = Widget(window, "player_name", gui.CLabelWidget)
  local title = Widget(window, "title", gui.CLabelWidget)
  local centre = title.GetOffset().X + title.GetSize().X / 2
  local room = 2 * (math.min(centre, window.GetSize().X - centre) - Menu.MARGIN)
  local y = label.GetOffset().Y
  -- As wide as its text, within the room either side of the centre.
  label.SetOffset(math.floor(centre - room / 2), y)
  label.SetSize(0, label.GetSize().Y)
  ShowText(window, "player_name", text, room)
  label.SetOffset(math.floor(centre - label.GetSize().X / 2), y)
end

-- A line for the player under the menu's buttons, until a window opens over the menu.
function Menu.Notice(text)
  Menu.notice = text
  ShowNotice(Menu.window, "notice", text)
end

-- Every frame: a change of the game's files on disk is told where the player looks, over the level
-- while it plays, else under the menu; a window over the menu has it wait until it closes.
function Menu.DoUpdate(window)
  if Menu.window.GetChildWindow().get() and not Game.running then
    return false
  end
  local changed = FilesChanged()
  if changed and Game.running then
    Game.Notice(changed, true)
  elseif changed then
    Menu.Notice(Lines(Menu.notice or "", changed))
  end
  return false
end

-- Opens a window over the menu in place of the one open before.
function Menu.Show(window)
  Menu.Notice("")
  Menu.window.RemoveChildWindow()
  Menu.window.AddChildWindow(window)
end

function Menu.Close()
  Menu.window.RemoveChildWindow()
  Menu.ShowPlayer()
end

function Menu.OnChildAction(window, action, sender)
  if action ~= "pressed" then
    return false
  end
  local id = SenderId(sender)
  if id == "play" then
    if Profiles().GetCurrentProfile() then
      Game.Open()
    else
      ProfilesWindow.Open("Create a player first")
    end
  elseif id == "options" then
    OptionsWindow.Open()
  elseif id == "profiles" then
    ProfilesWindow.Open("")
  elseif id == "records" then
    RecordsWindow.Open()
  elseif id == "quit" then
    zq.core.g_Application.Stop()
  end
  return true
end

function Menu.OnKeyDown(window, key, modifiers, keyData, broadcast)
  if key == gui.ZQ_F12 and not broadcast then
    FontViewer.Open()
    return true
  end
  return window.SuperOnKeyDown(key, modifiers, keyData, broadcast)
end

---------------------------------------------------------------------------------------------------
-- Options: the volumes as sliders (0..1 for 0..100), full screen, difficulty. The volumes are heard
-- while the sliders move; OK keeps and saves everything, Cancel brings back the saved state.

OptionsWindow = {}

function OptionsWindow.Open()
  local window = LoadWindow("options")
  local options = tavo.g_GameOptions.Instance()
  Widget(window, "music_slider", gui.CSliderWidget).SetValue(options.GetMusicVolume() / 100, false)
  Widget(window, "sound_slider", gui.CSliderWidget).SetValue(options.GetSoundVolume() / 100, false)
  Widget(window, "voice_slider", gui.CSliderWidget).SetValue(options.GetVoiceVolume() / 100, false)
  Widget(window, "full_screen_check", gui.CCheckboxWidget).Check(options.GetFullScreenMode(), false)
  Widget(window, "difficulty_radio", gui.CRadioButtonGroupWidget).Check(options.GetDificultyLevel())
  OptionsWindow.window = window
  Menu.Show(window)
end

local function Volume(window, id)
  return Widget(window, id, gui.CSliderWidget).GetValue() * 100
end

-- The window's values into the current options; the volumes take effect at once.
function OptionsWindow.Take(window)
  local options = tavo.g_GameOptions.Instance()
  options.SetMusicVolume(Volume(window, "music_slider"))
  options.SetSoundVolume(Volume(window, "sound_slider"))
  options.SetVoiceVolume(Volume(window, "voice_slider"))
  options.SetFullScreenMode(Widget(window, "full_screen_check", gui.CCheckboxWidget).IsChecked())
  options.SetDificultyLevel(Widget(window, "difficulty_radio", gui.CRadioButtonGroupWidget).GetChecked())
  options.ApplyMusicChanges()
end

function OptionsWindow.OnChildAction(window, action, sender)
  local id = SenderId(sender)
  if action == "value_changed" then
    OptionsWindow.Take(window)
  elseif action == "pressed" and id == "ok" then
    OptionsWindow.Take(window)
    local options = tavo.g_GameOptions.Instance()
    options.UpdateLocalSettings()
    options.ApplyOptionsChanges()
    options.Save()
    Menu.Close()
    Menu.Notice(KeptForThisRun("The options are kept") or "")
  elseif action == "pressed" and id == "cancel" then
    tavo.g_GameOptions.Instance().RestoreOptions()
    tavo.g_GameOptions.Instance().ApplyMusicChanges()
    Menu.Close()
  end
  return true
end

---------------------------------------------------------------------------------------------------
-- Profiles: the list of players, a new player by name, select and delete. Every change is saved.

ProfilesWindow = {}

function ProfilesWindow.Open(message)
  local window = LoadWindow("profiles")
  ProfilesWindow.window = window
  ProfilesWindow.Fill(window)
  ProfilesWindow.Say(message)
  Menu.Show(window)
end

function ProfilesWindow.Say(text)
  ProfilesWindow.welcomed = false
  ShowText(ProfilesWindow.window, "message", text)
end

-- The list shows every profile; the current one is selected, unless unpicked: then no line is until
-- the user picks one. An edited list of players may give two of them one name: each line keeps its
-- own profile, so that Select and Delete take the one chosen. A name wider than its line ends in
-- "…", as in the records.
function ProfilesWindow.Fill(window, unpicked)
  local list = Widget(window, "profile_list", gui.CListWidget)
  list.ClearLines()
  list.SelectLine(-1, false)
  ProfilesWindow.lines = {}
  ProfilesWindow.names = {}
  local manager = Profiles()
  local current = manager.GetCurrentProfile()
  for i = 0, manager.EnumProfiles() - 1 do
    local profile = manager.GetProfile(i)
    local name = Copy(profile.GetName())
    list.AddLine(name)
    ProfilesWindow.lines[i] = profile
    ProfilesWindow.names[i] = name
    if current and not unpicked and manager.IndexOf(current) == i then
      list.SelectLine(i, true)
    end
  end
  -- Once every line is there: a scroll bar, if the lines need one, takes its width from them.
  for i = 0, list.EnumLines() - 1 do
    local line = list.GetLineLabel(i)
    FitPlain(line, ProfilesWindow.names[i], line.GetSize().X, line.GetSize().Y)
  end
end

-- The name of the player on the selected line (whole), and the profile the line shows.
local function Selected(window)
  local list = Widget(window, "profile_list", gui.CListWidget)
  local line = list.GetSelectedLine()
  if line < 0 or line >= list.EnumLines() then
    return nil
  end
  return ProfilesWindow.names[line], ProfilesWindow.lines[line]
end

function ProfilesWindow.Exists(name)
  local manager = Profiles()
  for i = 0, manager.EnumProfiles() - 1 do
    if Copy(manager.GetProfile(i).GetName()) == name then
      return true
    end
  end
  return false
end

-- Blanks around a typed name are no part of it: "Mira " is the player "Mira".
local function Trim(text)
  return (string.match(text, "^%s*(.-)%s*$"))
end

function ProfilesWindow.Create(window)
  local typed = Copy(Widget(window, "name_edit", gui.CEditWidget).GetText())
  -- The field the player just made emptied: Create again (the second click of a double click, Enter
  -- twice) has nothing new to say, and the welcome stays.
  if typed == "" and ProfilesWindow.welcomed then
    return
  end
  local name = Trim(typed)
  if not tavo.IsValidProfileName(name) then
    Widget(window, "name_edit", gui.CEditWidget).SetText("")
    ProfilesWindow.Say("Type a name first")
    return
  end
  local manager = Profiles()
  if ProfilesWindow.Exists(name) then
    ProfilesWindow.Say("That player exists already")
    return
  end
  -- The player is made only once the saves keep them; else the list stays as it was, and nobody is
  -- greeted who would be gone at the next start.
  if not manager.CreateProfile(name, true) then
    ProfilesWindow.Say("Cannot create " .. name .. ": " .. (Unwritten() or "the saves cannot be written"))
    return
  end
  Menu.Play("voice_welcome", 100, 1)
  Widget(window, "name_edit", gui.CEditWidget).SetText("")
  ProfilesWindow.Fill(window)
  ProfilesWindow.Say("Welcome, " .. name)
  ProfilesWindow.welcomed = true
end

-- Enter in the name field creates the player, as the Create button does. A paste that fills the
-- field is told its limit.
function ProfilesWindow.OnKeyDown(window, key, modifiers, keyData, broadcast)
  if key == gui.ZQ_RETURN and not broadcast and Widget(window, "name_edit", gui.CEditWidget).IsFocused() then
    ProfilesWindow.Create(window)
    return true
  end
  local handled = window.SuperOnKeyDown(key, modifiers, keyData, broadcast)
  local control = math.floor(modifiers / gui.CBaseWidget.ControlPressed) % 2 == 1
  if key == string.byte("V") and control and not broadcast then
    ProfilesWindow.TellFullName(window)
  end
  return handled
end

-- The name field takes as many characters as properties/menus.xml lets it: the player is told so
-- as a typed character fills it, and again for each one it has no room for.
function ProfilesWindow.OnChar(window, char, modifiers, keyData, broadcast)
  local handled = window.SuperOnChar(char, modifiers, keyData, broadcast)
  if not broadcast then
    ProfilesWindow.TellFullName(window)
  end
  return handled
end

-- Says how long a name can be when the name field is full.
function ProfilesWindow.TellFullName(window)
  local edit = Widget(window, "name_edit", gui.CEditWidget)
  local limit = edit.GetMaxChars()
  -- Characters, not bytes: every byte that does not continue a UTF-8 sequence starts one.
  local _, length = string.gsub(Copy(edit.GetText()), "[^\128-\191]", "")
  if edit.IsFocused() and limit > 0 and length >= limit then
    ProfilesWindow.Say("A name has at most " .. limit .. " characters")
  end
end

function ProfilesWindow.OnChildAction(window, action, sender)
  if action ~= "pressed" then
    return false
  end
  local id = SenderId(sender)
  local manager = Profiles()
  if id == "create" then
    ProfilesWindow.Create(window)
  elseif id == "select" then
    local name, profile = Selected(window)
    local index = profile and manager.IndexOf(profile) or -1
    if index >= 0 then
      manager.SetCurrentProfile(index)
      manager.Save()
      ProfilesWindow.Say(KeptForThisRun("Playing as " .. name) or ("Playing as " .. name))
    end
  elseif id == "delete" then
    local name, profile = Selected(window)
    -- The player stays, data and all, when the list of players cannot be written without them. A
    -- player the list no longer has (a script deleted them meanwhile) is gone already.
    if profile and (manager.DeleteProfile(profile) or manager.IndexOf(profile) < 0) then
      -- Nothing is picked until the user picks again: a second click on Delete deletes nobody.
      ProfilesWindow.Fill(window, true)
      -- What of the player's data the saves could not let go of yet goes at the next start.
      local unwritten = Unwritten()
      ProfilesWindow.Say(unwritten and (name .. " is deleted; the rest of their data goes at the next start: " ..
        unwritten) or "")
    elseif name then
      ProfilesWindow.Say("Cannot delete " .. name .. ": " .. (Unwritten() or "the saves cannot be written"))
    end
  elseif id == "close" then
    Menu.Close()
  end
  return true
end

---------------------------------------------------------------------------------------------------
-- Records: the ten best, the one entered last highlighted.

RecordsWindow = {}

-- A message (nil for none) under the table.
function RecordsWindow.Open(message)
  local window = LoadWindow("records")
  ShowText(window, "message", message or "")
  local table = Widget(window, "records_table", gui.CTableWidget)
  local row = 1
  local it = tavo.g_RecordTable.Instance().GetRecords()
  while not it.IsEnd() and row <= 10 do
    local record = it.Get()
    ShowText(window, "name_" .. row, Copy(record.Name))
    ShowText(window, "score_" .. row, tostring(record.Score))
    row = row + 1
    it.Next()
  end
  local last = tavo.g_RecordTable.Instance().GetLastRecordPos()
  if last >= 0 then
    table.SelectRow(last + 1)
  end
  RecordsWindow.window = window
  Menu.Show(window)
end

function RecordsWindow.OnChildAction(window, action, sender)
  if action == "pressed" and SenderId(sender) == "close" then
    Menu.Close()
  end
  return true
end

---------------------------------------------------------------------------------------------------
-- The game window: the level "house" in its own host "qe_level", started by qe.StartLevel with
-- scripts/game_engine/quest.lua. The mini-game won solves the level: the score enters the records,
-- and the records are shown over the menu.

Game = {}

function Game.Open()
  local window = LoadWindow("game")
  Game.window = window
  Menu.Show(window)
  Game.Start(window)
end

function Game.Start(window)
  local app = zq.core.g_Application
  if not Game.host then
    Game.host = zq.lua.CLua("qe_level", false)
    zq.lua.BindZQ(Game.host)
    __QEBindGame(Game.host)
    qe.g_QuestData.Instance().Load()
  end
  -- A level the quest refuses (logged with why) is not played: the player's save and progress stay
  -- as they are for a game that can play it, and the menu says so.
  if not qe.g_QuestData.Instance().CreateLevel("house").get() then
    zq.diag.LogA("game", zq.diag.LogError, "the level \"house\" cannot be made; the player's save stays as it is")
    Game.running = false
    Menu.Close()
    Menu.Notice("The level \"house\" cannot be played; the game's log says why")
    return
  end
  local profile = Profiles().GetCurrentProfile()
  Game.started = app.GetTimeManager().GetTime()
  local way_back
  Game.level, Game.played, way_back = Game.PlayedOn(profile)
  -- A level save that could not be read, or that held what no run gives, is told over the level
  -- with where it is kept: the level starting afresh is not all there was.
  local lines = {}
  local kept = Copy(tavo.CSavesFile.TakeKeptAside(profile.GetSaveFileName()))
  if kept ~= "" then
    table.insert(lines, "The saved level could not be read; it is kept in " .. kept .. ". The level starts afresh.")
  end
  if not Game.level then
    Game.played = 0
    -- A new run of the level: the records know it by its own identity.
    profile.SetGameGUID(tavo.misc.CreateGUIDString())
    profile.SetLevelState(tavo.CProfile.LevelStateTypeInGame)
    profile.SetStep("house")
    Profiles().Save()
    Game.level = qe.g_QuestData.Instance().CreateLevel("house")
  end
  -- So is a run the saves cannot keep (its start, or its save in the way), at once: the next start
  -- would not play it on.
  local unkept = KeptForThisRun("The level is kept")
  if unkept then
    table.insert(lines, unkept)
  end
  Game.Notice(#lines > 0 and table.concat(lines, "\n") or nil)
  Game.running = qe.StartLevel(Game.host, window, Game.level, "Game.OnLevelEnd", nil, "", "", way_back or "", false) == 1
end

local InGame = tavo.CProfile.LevelStateTypeInGame
local Finished = tavo.CProfile.LevelStateTypeFinished

-- The ids in a way back, in its order.
local function WayBackIds(text)
  local ids = {}
  for id in string.gmatch(text, "%S+") do
    table.insert(ids, id)
  end
  return ids
end

-- The values of a level save besides the level's state, each with a check of its text (empty when
-- the save lacks it): "run" when the save's run goes on, "over" when it ended (the level then starts
-- afresh), nil for a text the game never writes there. A save holding any other value is refused.
-- played_time: the ms the run has been played, in whole ms as SaveLevel writes them (a save from
-- before the game kept them has none: its run goes on from 0); at most 15 digits, which a double
-- holds exactly. way_back: the ids of the scenes the back arrow leads through, one blank between
-- two (none in a save from before the game kept them); which scenes they are is checked with the
-- level (WrongWayBack).
Game.SAVE_VALUES = {
  level_state = function(text)
    local state = tonumber(text)
    return (state == InGame and "run") or (state == Finished and "over") or nil
  end,
  played_time = function(text)
    return (text == "" or (#text <= 15 and string.match(text, "^%d+$"))) and "run" or nil
  end,
  way_back = function(text)
    return table.concat(WayBackIds(text), " ") == text and "run" or nil
  end,
}

-- A way back through what no run goes back through, nil when none: a scene the level lacks, a
-- close-up (which only its own object opens), a scene twice in a row.
local function WrongWayBack(level, text)
  local before = nil
  for _, id in ipairs(WayBackIds(text)) do
    local scene = level.GetSceneById(id)
    if not scene or scene.ReadFlag(qe.CScene.FlagSceneInNewWindow) or id == before then
      return "a way back through \"" .. id .. "\""
    end
    before = id
  end
  return nil
end

-- What a run of "house" changes in its level, and so all that a level save may put back other than
-- the level's own values. scene_flags: the scene flag the scripts move (onto the scene the player
-- is in, and a close-up open over it). flags: the objects whose flags the scripts set, with every
-- value they can give them (an item in its scene, in the box, used up; the chest locked, unlocked;
-- the gem hidden in the flowerbed first). states: the groups whose current state the scripts choose, with the states
-- each may show, one at a time. together: what one script does at once (an item used up, and what
-- using it did), so that a save holds both or neither. Everything else a save puts back (a scene's
-- other flags, the other objects' flags, every hint and colour) must be the level's own.
local Object = qe.CBaseSceneObject
local Hidden, Removed, Used = Object.ObjectFlagHidden, Object.ObjectFlagRemoved, Object.ObjectFlagDoNotNeed
local ITEM = { 0, Removed, Removed + Used }
Game.RUN_CHANGES = {
  scene_flags = qe.CScene.FlagMainScene,
  flags = {
    key = ITEM,
    shovel = ITEM,
    gem = { Hidden, 0, Removed, Removed + Used },
    chest = { 0, Used },
  },
  states = {
    door = { "door_closed", "door_open" },
    flowerbed = { "flowerbed_plain", "flowerbed_dug" },
    pedestal = { "pedestal_empty", "pedestal_gem" },
  },
  together = {
    { { "shovel", Removed + Used }, { "flowerbed", "flowerbed_dug" } },
    { { "key", Removed + Used }, { "chest", Used } },
    { { "gem", Removed + Used }, { "pedestal", "pedestal_gem" } },
  },
}

local function Holds(list, value)
  for _, v in ipairs(list or {}) do
    if v == value then
      return true
    end
  end
  return false
end

local function HasFlag(flags, flag)
  return math.floor(flags / flag) % 2 == 1
end

-- Walks two lists of the engine side by side; the first answer of f that is not nil ends the walk.
local function Beside(a, b, f)
  while not a.IsEnd() and not b.IsEnd() do
    local answer = f(a.Get(), b.Get())
    if answer then
      return answer
    end
    a.Next()
    b.Next()
  end
  return nil
end

local function SameColor(a, b)
  return a.Alpha == b.Alpha and a.Red == b.Red and a.Green == b.Green and a.Blue == b.Blue
end

-- What an object of the level the save was put back into (saved) has that its own (level's) never
-- gets in a run, nil when nothing: its flags may be one of allowed, or its own.
local function WrongObject(saved, own, allowed)
  local id = Copy(own.GetId())
  local flags = saved.GetObjectFlags()
  if flags ~= own.GetObjectFlags() and not Holds(allowed, flags) then
    return "flags " .. flags .. " of \"" .. id .. "\""
  end
  if Copy(saved.GetHint()) ~= Copy(own.GetHint()) then
    return "the hint of \"" .. id .. "\""
  end
  if not SameColor(saved.GetColor(), own.GetColor()) then
    return "the colour of \"" .. id .. "\""
  end
  return nil
end

-- A group's members: a group whose state the scripts choose shows one of its states, and only one;
-- its members differ from their own flags in being hidden or shown alone.
local function WrongMembers(saved, own)
  local id = Copy(own.GetId())
  local states = Game.RUN_CHANGES.states[id]
  local shown = 0
  local wrong = Beside(__cast(saved, "qe.CSceneGroup").GetChilds(), __cast(own, "qe.CSceneGroup").GetChilds(),
    function(member, own_member)
      local flags = own_member.GetObjectFlags()
      local allowed = nil
      if Holds(states, Copy(own_member.GetId())) then
        allowed = { HasFlag(flags, Hidden) and flags - Hidden or flags + Hidden }
        if not HasFlag(member.GetObjectFlags(), Hidden) then
          shown = shown + 1
        end
      end
      return WrongObject(member, own_member, allowed)
    end)
  if not wrong and states and shown ~= 1 then
    wrong = shown .. " states of \"" .. id .. "\" shown"
  end
  return wrong
end

local function WrongChild(saved, own)
  local wrong = WrongObject(saved, own, Game.RUN_CHANGES.flags[Copy(own.GetId())])
  if not wrong and own.GetType() == Object.GroupType then
    wrong = WrongMembers(saved, own)
  end
  return wrong
end

-- What a level a saved state was put back into holds that no run gives it, compared with the level
-- as it starts; nil when nothing.
function Game.WrongState(level, start)
  local moved = Game.RUN_CHANGES.scene_flags
  local function Unmoved(flags)
    return HasFlag(flags, moved) and flags - moved or flags
  end
  return Beside(level.GetScenes(), start.GetScenes(), function(scene, own)
    if Unmoved(scene.GetFlags()) ~= Unmoved(own.GetFlags()) then
      return "flags " .. scene.GetFlags() .. " of scene \"" .. Copy(own.GetId()) .. "\""
    end
    return Beside(scene.GetObjects(), own.GetObjects(), WrongChild) or Beside(scene.GetAreas(), own.GetAreas(), WrongChild)
  end)
end

-- Whether an object of the level has the flags, or the group shows the state, of one side of
-- RUN_CHANGES.together; and that said in words.
local function Has(level, side)
  local object = level.FindObjectById(side[1], false, true)
  if type(side[2]) == "number" then
    return object.GetObjectFlags() == side[2], "\"" .. side[1] .. "\" flags " .. side[2]
  end
  return __cast(object, "qe.CSceneGroup").IsCurrent(side[2]), "\"" .. side[1] .. "\" showing \"" .. side[2] .. "\""
end

local function WrongTogether(level)
  for _, both in ipairs(Game.RUN_CHANGES.together) do
    local first, first_said = Has(level, both[1])
    local second, second_said = Has(level, both[2])
    if first ~= second then
      return first and (first_said .. " without " .. second_said) or (second_said .. " without " .. first_said)
    end
  end
  return nil
end

-- What the save's own values say: "run" when they are all known and its run goes on, "over" for a
-- save of a finished run, else the value that is wrong.
local function SaveValues(root)
  for i = 0, root.EnumAttributes() - 1 do
    local name = Copy(root.GetAttribute(i))
    if not Game.SAVE_VALUES[name] then
      return "the value " .. name
    end
  end
  local answer = "run"
  for name, check in pairs(Game.SAVE_VALUES) do
    local said = check(Copy(root.GetValue(name)))
    if not said then
      return "the value " .. name
    end
    if said == "over" then
      answer = said
    end
  end
  return answer
end

-- The level as the player left it, the ms the run had been played and the way back its back arrow
-- led, while the player's run of "house" still goes on; nil for a new run. A save of a finished run
-- starts the level afresh; so does one that cannot be read, or that holds what no run of the level
-- gives, or that the level cannot use whole (made for ids it lacks): that is kept aside as damaged
-- with a log line saying why.
function Game.PlayedOn(profile)
  if profile.GetLevelState() ~= InGame or Copy(profile.GetStep()) ~= "house" then
    return nil
  end
  local path = profile.GetSaveFileName()
  -- A leave of this run that the saves could not keep is played on from memory, not from the older
  -- save on the disk.
  local save = Game.unsaved[Copy(path)]
  if not save then
    save = zq.core.CSettings()
    if not tavo.CSavesFile.Load(path, "Save", save) then
      return nil
    end
  end
  local root = save.GetChildRef("Save", false)
  local said = SaveValues(root)
  if said == "over" then
    return nil
  end
  local state = root.GetChildRef("level", false)
  local level, wrong = nil, nil
  if said ~= "run" then
    wrong = said
  elseif not state or Copy(state.GetValue("id")) ~= "house" then
    wrong = "no state of the level \"house\""
  else
    local quest = qe.g_QuestData.Instance()
    level = quest.CreateLevel("house")
    -- A state for ids the level lacks (renamed since) would play as a new run, and the next leave
    -- would save over it: the quest's log lines before name those ids.
    if not level.Load(state, true) then
      wrong = "a state the level \"house\" cannot use whole: ids it lacks, or none of its scenes"
    else
      wrong = Game.WrongState(level, quest.CreateLevel("house")) or WrongTogether(level)
        or WrongWayBack(level, Copy(root.GetValue("way_back")))
    end
  end
  if wrong then
    if Game.unsaved[Copy(path)] then
      Game.unsaved[Copy(path)] = nil
      zq.diag.LogA("game", zq.diag.LogError, "the level kept in memory is refused (" .. wrong .. "); it starts afresh")
    else
      tavo.CSavesFile.KeepRefused(path, wrong)
    end
    return nil
  end
  return level, tonumber(Copy(root.GetValue("played_time"))) or 0, Copy(root.GetValue("way_back"))
end

-- Called by the level's scripts when its mini-game is over (result 1: won). The level's host is
-- inside a script then: the level is closed on the next frame.
function Game.OnLevelEnd(level_id, result)
  if result == 1 then
    Game.ended = true
  end
end

-- How long a notice is shown over the level, in ms.
Game.NOTICE_TIME = 8000

-- What is told over the level, the oldest first: each notice's text and the time it goes (nil: as
-- the level is left).
Game.notices = {}

local function ShowGameNotices()
  local lines = {}
  for _, notice in ipairs(Game.notices) do
    table.insert(lines, notice.text)
  end
  ShowNotice(Game.window, "notice", table.concat(lines, "\n"))
end

-- What the level's start tells, for a while, in place of all told before (nil: nothing); or, held,
-- one more notice until the level is left. Each goes in its own time.
function Game.Notice(text, held)
  if held then
    table.insert(Game.notices, { text = text })
  else
    local now = zq.core.g_Application.GetTimeManager().GetTime()
    Game.notices = text and { { text = text, ends = now + Game.NOTICE_TIME } } or {}
  end
  ShowGameNotices()
end

-- The notices whose time is over go; the others stay. Runs every frame: nothing is made until one
-- goes.
local function EndGameNotices()
  local now = zq.core.g_Application.GetTimeManager().GetTime()
  local kept
  for i, notice in ipairs(Game.notices) do
    if notice.ends and now >= notice.ends then
      kept = kept or { unpack(Game.notices, 1, i - 1) }
    elseif kept then
      table.insert(kept, notice)
    end
  end
  if kept then
    Game.notices = kept
    ShowGameNotices()
  end
end

function Game.DoUpdate(window)
  -- A level held (the font viewer over it) stays as it is: the records do not take its place meanwhile.
  if Game.held_since then
    return false
  end
  EndGameNotices()
  if Game.ended then
    Game.ended = false
    Game.Solved()
  end
  if Game.records_at and zq.core.g_Application.GetTimeManager().GetTime() >= Game.records_at then
    Game.records_at = nil
    Game.Leave()
    RecordsWindow.Open(KeptForThisRun("The record is kept"))
  end
  return false
end

-- How long the win is told over the level before the records show, in ms.
Game.WIN_MESSAGE_TIME = 2500

-- The ms the player's run of the level has been played: before this Play (kept in the level save)
-- and since, less the time the level was held. The application's clock is 32-bit ms, which wrap
-- after 24 days.
function Game.Played()
  local now = zq.core.g_Application.GetTimeManager().GetTime()
  local held = Game.held_since and (now - Game.held_since) % 2 ^ 32 or 0
  return Game.played + (now - Game.started) % 2 ^ 32 - held
end

-- While a window of the game's own (the font viewer) is over the level, the level is held: its time
-- is not played time, also for a leave meanwhile (the window closed), and the level is not ended.
function Game.Hold(held)
  if Game.running then
    Game.host.Run("quest.Hold(" .. tostring(held) .. ")")
  end
  local now = zq.core.g_Application.GetTimeManager().GetTime()
  if held then
    Game.held_since = now
  elseif Game.held_since then
    Game.started = (Game.started or now) + (now - Game.held_since) % 2 ^ 32
    Game.held_since = nil
  end
end

-- The score: a thousand, less two a second played, half again on the hard level; never below a
-- hundred.
function Game.Score()
  local seconds = Game.Played() / 1000
  local score = math.max(100, math.floor(1000 - 2 * seconds))
  if tavo.g_GameOptions.Instance().GetDificultyLevel() == tavo.CGameOptions.DificultyLevelHard then
    score = math.floor(score * 1.5)
  end
  return score
end

-- The level is solved: its score enters the records at once. The win is heard and told over the
-- level (whose input the message takes) for a moment; then the records show over the menu with the
-- new record lit.
function Game.Solved()
  local profile = Profiles().GetCurrentProfile()
  local score = Game.Score()
  profile.SetLevelState(tavo.CProfile.LevelStateTypeFinished)
  profile.SetPointsCount(score)
  Profiles().Save()
  local records = tavo.g_RecordTable.Instance()
  records.AddRecord(profile, score)
  records.Save()
  Menu.Play("minigame_win", 100, 1)
  local message = LoadWindow("solved")
  if message then
    Game.window.AddChildWindow(message)
  end
  Game.records_at = zq.core.g_Application.GetTimeManager().GetTime() + Game.WIN_MESSAGE_TIME
end

-- The level is left, its state saved. The window stays held until the next game: the level's
-- scripts keep it.
function Game.Leave()
  if Game.running then
    Game.running = false
    Game.SaveLevel()
    qe.OnClose(Game.host)
  end
end

-- The scenes the level's back arrow leads through (quest.WayBack), which the level's host hands over
-- into this one.
function Game.WayBack()
  Game.way_back = ""
  Game.host.Run([[zq.lua.CLua.GetLua("main").Run(string.format("Game.way_back = %q", quest.WayBack()))]])
  return Game.way_back
end

-- Level saves the disk did not take in this run, by save file name: the document each would have
-- put there.
Game.unsaved = {}

-- The state of the level's objects into the player's save file (<guid>.sav in the saves folder); when
-- the disk does not take it, into memory, from where the next Play of this run plays on.
function Game.SaveLevel()
  local profile = Profiles().GetCurrentProfile()
  if not profile or not Game.level then
    return
  end
  local writer = zq.misc.CXmlWriter(true, false)
  local save = zq.misc.CXmlElement(writer, "Save")
  save.Attr("level_state", tostring(profile.GetLevelState()))
  save.Attr("played_time", string.format("%d", Game.Played()))
  -- No way back (the level's first scene, nothing walked) writes none: the save is as before the
  -- way back was kept.
  local way_back = Game.WayBack()
  if way_back ~= "" then
    save.Attr("way_back", way_back)
  end
  Game.level.Save(save, true)
  save.Flush()
  local path = profile.GetSaveFileName()
  if tavo.CSavesFile.Save(writer, path) then
    Game.unsaved[Copy(path)] = nil
    return
  end
  zq.diag.LogA("game", zq.diag.LogError, "the level's state is not saved; the player's last save is kept")
  local kept = zq.core.CSettings()
  Game.unsaved[Copy(path)] = tavo.CSavesFile.Read(writer, "Save", kept) and kept or nil
end

function Game.OnChildAction(window, action, sender)
  local id = SenderId(sender)
  if action == "pressed" and id == "menu" then
    Game.Leave()
    Menu.Close()
    Menu.Notice(KeptForThisRun("The level is kept") or "")
  end
  return true
end

---------------------------------------------------------------------------------------------------
-- The font viewer, for the game's developers: Escape closes it.

FontViewer = {}

-- It opens over the window on top, the game window with its level among them, which stays under it
-- as it is and is back as it was after Escape; the time spent in the viewer is not played time.
function FontViewer.Open()
  if FontViewer.shown then
    return
  end
  local viewer = tavo.CFontViewerWindowPtrT(tavo.CFontViewerWindow())
  if not LoadWindow("font_viewer", viewer) then
    return
  end
  local top = Menu.window.get()
  while top.GetChildWindow().get() do
    top = top.GetChildWindow().get()
  end
  -- Centred on the screen, whichever window it opens over: a child window's place is its parent's.
  local screen, size = Menu.window.GetSize(), viewer.GetSize()
  local left, upper = top.GetAbsPos(true).X, top.GetAbsPos(true).Y
  viewer.SetOffset(math.floor((screen.X - size.X) / 2 - left), math.floor((screen.Y - size.Y) / 2 - upper))
  FontViewer.shown = true
  Game.Hold(true)
  top.DoModal(viewer)
  Game.Hold(false)
  FontViewer.shown = false
end
