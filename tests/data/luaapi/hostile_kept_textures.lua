-- An image keeps the texture it is given. A texture that is not declared (a script's, a video's)
-- can be freed by its owner at any moment, so the image takes a copy of its own, shared by the
-- image's copies (in widgets, tree nodes, the cursor): every one of them still draws the texture
-- as it was given. A script's surface handle is one use of the surface, so a video that drops its
-- surface leaves it to the handle. video_dir names the test videos' folder: valid-solid.ogv is
-- 16 x 16, valid-odd-size.ogv 20 x 12. live("cursor") runs the cursor as a frame does and gives its
-- picture's width (-1 for none).
local g = zq.graphics
local gui = zq.gui
local renderer = zq.core.g_Application.GetRenderer()
local solid = video_dir .. "/valid-solid.ogv"
local odd = video_dir .. "/valid-odd-size.ogv"
local surfaces = live("surfaces")

local function drew(f)
    local n = live("draws")
    f()
    return live("draws") > n
end

local function video()
    local v = g.COpaqueVideo()
    assert(v.LoadFromFile(solid))
    assert(v.GetWidth() == 16)
    return v
end

-- Where a texture comes from and how its owner lets go of it. make keeps the owner in the state
-- and answers the texture and its width; nothing else keeps the owner.
local sources = {
    { what = "a script's texture, collected", width = 0,
      make = function(s) s.owner = g.CTexture() return s.owner end,
      lose = function(s) s.owner = nil collect() end },
    { what = "a script's texture, its __gc called", width = 0,
      make = function(s) s.owner = g.CTexture() return s.owner end,
      lose = function(s) free(s.owner) end },
    { what = "a video's texture, the video collected", width = 16,
      make = function(s) s.owner = video() return s.owner.GetTexture() end,
      lose = function(s) s.owner = nil collect() end },
    { what = "a video's texture, the video's __gc called", width = 16,
      make = function(s) s.owner = video() return s.owner.GetTexture() end,
      lose = function(s) free(s.owner) end },
    { what = "a video's texture, the video released", width = 16,
      make = function(s) s.owner = video() return s.owner.GetTexture() end,
      lose = function(s) s.owner.Release() end },
    { what = "a video's texture, the video loaded again at another size", width = 16,
      make = function(s) s.owner = video() return s.owner.GetTexture() end,
      lose = function(s) assert(s.owner.LoadFromFile(odd)) assert(s.owner.GetWidth() == 20) end },
}

local function image_works(image, width)
    assert(image.GetTextureSize().X == width, image.GetTextureSize().X)
    assert(drew(function() image.Draw(renderer) end) == (width > 0))
end

local function widget(w)
    return gui.CImageWidgetPtrT(w)
end

-- Every declaration that keeps a texture, or something made of one: hold takes the texture and
-- answers what the script keeps; use draws it and reads its size once the owner is gone.
local holders = {
    { what = "CImage(texture)",
      hold = function(t) return g.CImage(t) end,
      use = image_works },
    { what = "CImage.SetTexture(texture)",
      hold = function(t) local image = g.CImage("puff") image.SetTexture(t, true) return image end,
      use = image_works },
    { what = "CImage.GetTexture(), the image given another texture and collected",
      hold = function(t)
          local image = g.CImage(t)
          local kept = image.GetTexture()
          image.SetTexture("puff", true)
          return kept
      end,
      use = function(kept, width)
          collect()
          assert(kept.GetWidth() == width)
          local image = g.CImage("puff")
          image.SetTexture(kept, true)
          image_works(image, width)
      end },
    { what = "CImageWidget(image)",
      hold = function(t) return widget(gui.CImageWidget(g.CImage(t), "picture", 0, 0)) end,
      use = function(w, width) image_works(w.GetImage(), width) w.Draw(renderer) end },
    { what = "CImageWidget.SetImage(image)",
      hold = function(t)
          local w = widget(gui.CImageWidget("puff", "picture", 0, 0))
          w.SetImage(g.CImage(t))
          return w
      end,
      use = function(w, width) image_works(w.GetImage(), width) w.Draw(renderer) end },
    { what = "CImageWidget.GetImage().SetTexture(texture)",
      hold = function(t)
          local w = widget(gui.CImageWidget("puff", "picture", 0, 0))
          w.GetImage().SetTexture(t, true)
          return w
      end,
      use = function(w, width) image_works(w.GetImage(), width) w.Draw(renderer) end },
    { what = "qe.CAlphaImageWidget(image)",
      hold = function(t)
          return qe.CAlphaImageWidgetPtrT(qe.CAlphaImageWidget(g.CImage(t), "alpha", 0, 0))
      end,
      use = function(w, width) image_works(w.GetImage(), width) w.Draw(renderer) end },
    { what = "CWindow(image, id)",
      hold = function(t) return gui.CWindowPtrT(gui.CWindow(g.CImage(t), "framed")) end,
      use = function(w, width)
          assert(w.GetSize().X == width)
          assert(drew(function() w.Draw(renderer) end) == (width > 0))
      end },
    { what = "CTreeWidget.AddNode(icon)",
      hold = function(t)
          local tree = gui.CTreeWidgetPtrT(gui.CTreeWidget())
          local house = tree.AddNode(g.CImage(t), "house", 0, 0)
          house.RaiseFlag(gui.CTreeWidget.CNode.FlagGroup)
          tree.AddNode(g.CImage(t), "hall", house, 0, 0)
          return tree
      end,
      use = function(tree, width)
          local house = tree.GetFirstNode()
          image_works(house.GetIcon(), width)
          image_works(house.GetFirstChild().GetIcon(), width)
          tree.Draw(renderer)
      end },
    { what = "CCursor.SetCustomCursor(texture)",
      hold = function(t)
          local cursor = gui.g_Cursor.Instance()
          cursor.SetCustomCursor(t)
          cursor.EnableCustomCursors(true)
          return cursor
      end,
      use = function(cursor, width)
          assert(drew(function() assert(live("cursor") == width) end) == (width > 0))
      end },
    { what = "CTexture.GetSurface()",
      hold = function(t) return t.GetSurface() end,
      use = function(surface, width)
          if width == 0 then
              assert(surface == nil)
              return
          end
          assert(surface.GetWidth() == width and surface.GetHeight() == width and surface.IsValid())
      end },
}

for _, source in ipairs(sources) do
    for _, holder in ipairs(holders) do
        local state = {}
        local held = holder.hold(source.make(state))
        source.lose(state)
        local ok, message = pcall(holder.use, held, source.width)
        assert(ok, holder.what .. " of " .. source.what .. ": " .. tostring(message))
    end
end

-- Nothing piles up: once the script lets go, the copies and the uses go too, and the next video
-- that gives its surface back takes every surface nobody uses with it.
local cursor = gui.g_Cursor.Instance()
cursor.SetCustomCursor(nil)
assert(live("cursor") == 0)
cursor.EnableCustomCursors(false)
collect()
video().Release()
assert(live("surfaces") == surfaces, live("surfaces") .. " surfaces, " .. surfaces .. " at the start")
