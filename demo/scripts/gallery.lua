-- Handlers of the widget gallery window (properties/gui.xml).

-- The window's handler table: it keeps the actions its widgets report, newest last.
Gallery = { actions = {} }

function Gallery.OnChildAction(window, action, sender)
  -- The pointer's comings and goings are left out: they would bury the rest.
  if action ~= "overed" and action ~= "lost_over" then
    table.insert(Gallery.actions, action)
  end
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
