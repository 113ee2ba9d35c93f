-- Handlers of the widget gallery window (properties/gui.xml).

-- The window's handler table: it keeps the actions its widgets report, newest last.
Gallery = { actions = {} }

function Gallery.OnChildAction(window, action, sender)
  -- The pointer's comings and goings are left out: they would bury the rest.
  if action ~= "overed" and action ~= "lost_over" then
    table.insert(Gallery.actions, action)
  end
  GalleryEditors.OnAction(action, sender)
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
