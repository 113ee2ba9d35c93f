-- Handlers of the widget gallery window (properties/gui.xml).

-- The window's handler table: it keeps the actions its widgets report, newest last.
Gallery = { actions = {} }

function Gallery.OnChildAction(window, action, sender)
  -- The pointer's comings and goings are left out: they would bury the rest.
  if action ~= "overed" and action ~= "lost_over" then
    table.insert(Gallery.actions, action)
  end
  GalleryEditors.OnAction(action, sender)
  GalleryScript.OnAction(action, sender)
  -- The window asks for an answer; any boolean will do.
  return true
end

-- The actions so far, separated by commas.
function Gallery.Actions()
  return table.concat(Gallery.actions, ",")
end

-- The Lua widget: a swatch that counts the clicks it takes.
GalleryCounter = { clicks = 0 }

-- One counter for the whole gallery: every widget of this table shares it.
function GalleryCounter.__CreateInstance()
  return ""
end

function GalleryCounter.OnMouseDown(widget, point, button, modifiers, broadcast)
  if broadcast then
    return false
  end
  GalleryCounter.clicks = GalleryCounter.clicks + 1
  return true
end

function GalleryCounter.Clicks()
  return GalleryCounter.clicks
end

-- The editors' page: a timeline of the lamp flame's key frames over the clip, and the
-- transformation tool on a picture. Open fills them when the gallery is loaded.
GalleryEditors = {
  -- The objects of the clip lamp_flame (properties/clips.xml) and the times of their key points (ms).
  objects = { { name = "flame", keys = { 0, 300, 600 } }, { name = "glow", keys = { 0, 600 } } },
}

function GalleryEditors.Open(window)
  local gui = zq.gui
  local editors = GalleryEditors
  editors.timeline = __cast(window.GetWidget("editor_timeline", true), gui.CTimeLineWidget)
  editors.clip = __cast(window.GetWidget("editor_clip", true), gui.CClipWidget)
  editors.photo = __cast(window.GetWidget("editor_photo", true), gui.CImageWidget)
  editors.tool = __cast(window.GetWidget("editor_tool", true), gui.CTransformationWidget)
  for i, object in ipairs(editors.objects) do
    local bar = editors.timeline.AddAnimationBar(object.name, i)
    for k, ms in ipairs(object.keys) do
      -- Every key but the last interpolates towards the next one.
      bar.InsertKeyPoint(editors.timeline.TimeToFrame(ms), k < #object.keys, ms)
    end
  end
  -- The tool takes the picture's rectangle, in its own coordinates.
  local at = editors.photo.GetOffset() - editors.tool.GetOffset()
  local size = editors.photo.GetSize()
  local contour = zq.misc.Poly4()
  local corners = { { 0, 0 }, { size.X, 0 }, { size.X, size.Y }, { 0, size.Y } }
  for i, c in ipairs(corners) do
    local p = contour.Point(i - 1)
    p.X, p.Y = c[1] - size.X / 2, c[2] - size.Y / 2
  end
  editors.tool.SetLocation(zq.misc.Location(zq.misc.FloatVector(at.X + size.X / 2, at.Y + size.Y / 2), contour, 0))
  editors.tool.PivotToCenter()
end

function GalleryEditors.OnAction(action, sender)
  local editors = GalleryEditors
  if not editors.timeline or not sender then
    return
  end
  local id = sender.GetId().c_str()
  if id == "editor_timeline" and action == "value_changed" then
    -- The clip shows the moment of the timeline's current frame.
    editors.clip.GetClip().SetTime(editors.timeline.FrameToTime(editors.timeline.GetCurrentFrame()))
  elseif id == "editor_tool" and action == "changed" then
    -- The picture fills the box around the tool's shape.
    local box = editors.tool.GetLocation().GetPoly().GetBoundingRect()
    local origin = editors.tool.GetOffset()
    editors.photo.SetOffset(origin.X + box.X, origin.Y + box.Y)
    editors.photo.SetSize(box.Width, box.Height)
  end
end

-- What the editors show, for whoever checks: the rows' key frames and the picture's rectangle.
function GalleryEditors.Describe()
  local editors = GalleryEditors
  local rows = {}
  local it = editors.timeline.GetAnimationBars()
  while not it.IsEnd() do
    local bar = it.Get().first
    local frames = {}
    local kit = bar.GetKeyPoints()
    while not kit.IsEnd() do
      table.insert(frames, kit.Get().GetFrame())
      kit.Next()
    end
    table.insert(rows, table.concat(frames, " "))
    it.Next()
  end
  local at, size = editors.photo.GetOffset(), editors.photo.GetSize()
  return table.concat(rows, ",") .. ";" .. at.X .. " " .. at.Y .. " " .. size.X .. " " .. size.Y
end

-- The script's page: its button opens a window that GalleryScript builds widget by widget from the
-- settings its tab carries in properties/gui.xml, with a caption, a button whose presses are written
-- to the application's settings and read back, a swatch drawn with the renderer, the lamp flame clip
-- played from here, and a button that closes it. The window is the gallery's child window: while it is
-- open it takes the input.
GalleryScript = {}

-- The swatch: a Lua widget whose DoDraw fills it through the renderer in the colour of the settings.
GalleryCanvas = { draws = 0 }

function GalleryCanvas.__CreateInstance()
  return ""
end

function GalleryCanvas.DoDraw(widget, renderer)
  local size = widget.GetSize()
  local square = zq.misc.Poly4()
  local corners = { { 0, 0 }, { size.X, 0 }, { size.X, size.Y }, { 0, size.Y } }
  for i, c in ipairs(corners) do
    local p = square.Point(i - 1)
    p.X, p.Y = c[1], c[2]
  end
  renderer.RenderFilledPoly4(square, GalleryScript.color)
  renderer.RenderRect(zq.misc.FloatRect(0, 0, size.X, size.Y), zq.graphics.Color(255, 255, 255))
  GalleryCanvas.draws = GalleryCanvas.draws + 1
  return true
end

-- The settings group the script writes its state to, under the application's settings.
local kStateGroup = "gallery_script"

-- A button of the gallery's look with a text in its middle.
local function Button(id, text, x, y, font)
  local gui = zq.gui
  local label = gui.CLabelWidget(font, text, id .. "_label", 0, 0)
  label.SetJustifications(gui.JustifyCenterH, gui.JustifyCenterV)
  local button = gui.CButtonWidget(zq.graphics.CImage("gallery_button"), gui.CLabelWidgetPtrT(label), id, 0, 0)
  button.SetOffset(x, y)
  button.SetSize(120, 40)
  return button
end

-- Reads the page's settings and puts the opening button on the tab's panel.
function GalleryScript.Open(window)
  local gui, g, core = zq.gui, zq.graphics, zq.core
  local script = GalleryScript
  local app = core.g_Application
  script.gallery = __cast(window, gui.CBaseWindow)
  local tabs = __cast(window.GetWidget("extra_tabs", true), gui.CTabWidget)
  local panel = tabs.GetPanelContent("script_panel")
  -- Reading: the tab's element in the gallery's layout holds the page's settings.
  local layout = app.GetSettings().GetChild("gui", false).GetChildByAttribute("window", "id", "gallery", false)
  local tab = layout.GetChildByAttribute("tab", "id", "script_panel", true)
  script.caption = tab.GetValue("script_caption").c_str()
  script.clipName = tab.GetValue("script_clip").c_str()
  script.font = app.GetFontManager().GetItem(tab.GetValue("script_font").c_str())
  local rgb = {}
  for part in tab.GetValue("swatch_color").c_str():gmatch("%d+") do
    table.insert(rgb, tonumber(part))
  end
  script.color = g.Color(rgb[1] or 255, rgb[2] or 255, rgb[3] or 255)
  panel.AddWidget(gui.CButtonWidgetPtrT(Button("script_open", "Open", 16, 16, script.font)))
end

-- The window, built from nothing: the gallery's window look and this table for its handlers, from an
-- element the script writes itself, then its widgets one by one.
function GalleryScript.OpenWindow()
  local gui, g, core = zq.gui, zq.graphics, zq.core
  local script = GalleryScript
  local app = core.g_Application
  local element = core.CSettingsGroup("window")
  element.AddValue("id", "script_window")
  element.AddValue("window_template", "gallery")
  element.AddValue("lua", "main")
  element.AddValue("lua_overload_table", "GalleryScript")
  local frame = gui.CWindow()
  frame.Load(element, app.GetSettings().GetChild("GUITemplates", false))
  frame.SetCanDrag(false)
  frame.SetOffset(560, 100)
  frame.SetSize(348, 220)

  local caption = gui.CLabelWidget(script.font, script.caption, "script_caption", 0, 0)
  caption.ResizeToFitText(true)
  caption.SetOffset(12, 10)
  frame.AddWidget(gui.CLabelWidgetPtrT(caption))
  local press = Button("script_button", "Press", 12, 44, script.font)
  -- Sized first: the tip covers the button as it is when the tip is added.
  press.AddToolTip("Each press is kept in the settings")
  frame.AddWidget(gui.CButtonWidgetPtrT(press))
  frame.AddWidget(gui.CButtonWidgetPtrT(Button("script_close", "Close", 216, 168, script.font)))
  script.count = gui.CLabelWidget(script.font, "", "script_count", 0, 0)
  script.count.SetOffset(148, 54)
  script.count.SetSize(190, 24)
  frame.AddWidget(gui.CLabelWidgetPtrT(script.count))

  local canvas = gui.CLuaWidget("script_canvas", 0, 0)
  canvas.SetLua("main")
  canvas.SetOverloadTable("GalleryCanvas")
  canvas.SetOffset(12, 104)
  canvas.SetSize(64, 64)
  frame.AddWidget(gui.CWidgetPtrT(canvas))

  -- The clip: loaded by the name the settings give, three times its size, and played.
  local player = gui.CClipWidget("script_clip", 0, 0)
  local clip = player.GetClip()
  clip.Load(script.clipName)
  local size = clip.GetViewSize()
  player.SetSize(size.X * 3, size.Y * 3)
  clip.SetSize(player.GetSize())
  player.SetOffset(100, 110)
  frame.AddWidget(gui.CClipWidgetPtrT(player))
  clip.Play()

  script.ShowPresses()
  script.gallery.AddChildWindow(gui.CBaseWindowPtrT(frame))
end

-- The presses the settings hold (0 before the first).
function GalleryScript.Presses()
  local state = zq.core.g_Application.GetSettings().GetChildRef(kStateGroup, false)
  return state and tonumber(state.GetValue("presses").c_str()) or 0
end

function GalleryScript.ShowPresses()
  GalleryScript.count.SetText("Presses kept: " .. GalleryScript.Presses())
end

-- Writing: each press replaces the script's group in the application's settings.
function GalleryScript.OnPressed()
  local core = zq.core
  local settings = core.g_Application.GetSettings()
  local presses = GalleryScript.Presses() + 1
  local old = settings.GetChildRef(kStateGroup, false)
  if old then
    settings.RemoveChild(old)
  end
  local state = core.CSettingsGroup(kStateGroup)
  state.AddValue("presses", tostring(presses))
  settings.AddChild(core.SettingsGroupPtrT(state), kStateGroup)
  GalleryScript.ShowPresses()
end

-- The gallery's reports: its Open button.
function GalleryScript.OnAction(action, sender)
  if action == "pressed" and sender and sender.GetId().c_str() == "script_open" then
    GalleryScript.OpenWindow()
  end
end

-- The script's window reports here: its Press and Close buttons.
function GalleryScript.OnChildAction(window, action, sender)
  local id = sender and sender.GetId().c_str()
  if action == "pressed" and id == "script_button" then
    GalleryScript.OnPressed()
  elseif action == "pressed" and id == "script_close" then
    GalleryScript.count = nil
    GalleryScript.gallery.RemoveChildWindow()
  end
  return true
end
