-- A part taken through a smart pointer (a reference a method gives, an iterator, a method closure)
-- keeps the widget the pointer held when the part was taken, whatever the pointer holds afterwards:
-- here the pointer is swapped with a pointer to a new widget or with an empty one, and nothing else
-- holds the widget any more.
local gui = zq.gui
local misc = zq.misc
local font = zq.core.g_Application.GetFontManager().GetItem("main")
local puff = zq.graphics.CImage("puff")

-- A widget of the kind, its parts set to mark, in a new pointer.
local kinds = {
    window = function(mark)
        return gui.CWindowPtrT(gui.CWindow(puff, "w" .. mark))
    end,
    label = function(mark)
        return gui.CLabelWidgetPtrT(gui.CLabelWidget(font, "AB", "l" .. mark, 0, 0))
    end,
}
local function make(kind, mark)
    local p = kinds[kind](mark)
    p.SetSize(mark, mark)
    p.SetOffset(mark, mark)
    p.SetInsets(gui.FloatInsets(mark, mark, mark, mark))
    p.SetColor(zq.graphics.Color(mark, mark, mark))
    local child = gui.CWidget("c" .. mark, 0, 0)
    child.SetSize(mark, mark)
    p.AddWidget(gui.CWidgetPtrT(child))
    return p
end

-- How each part is taken from the pointer, and what it reads of its widget.
local parts = {
    GetSize = { function(p) return p.GetSize() end, function(v) return v.X end },
    GetOffset = { function(p) return p.GetOffset() end, function(v) return v.Y end },
    GetInsets = { function(p) return p.GetInsets() end, function(v) return v.Left end },
    GetColor = { function(p) return p.GetColor() end, function(v) return v.Red end },
    GetWidgets = { function(p) return p.GetWidgets() end, function(it) return it.Get().GetSize().X end },
    ["GetId closure"] = {
        function(p) return p.GetId end,
        function(f) return tonumber(f().c_str():sub(2)) end,
    },
}
local swaps = {
    ["a new pointer"] = function(kind) return kinds[kind](2) end,
    ["an empty pointer"] = function(kind) return kind == "window" and gui.CWindowPtrT(nil) or gui.CLabelWidgetPtrT(nil) end,
}

for kind in pairs(kinds) do
    for name, part in pairs(parts) do
        for swapName, other in pairs(swaps) do
            local where = kind .. " " .. name .. ", swapped with " .. swapName
            local p = make(kind, 7)
            local taken = part[1](p)
            local q = other(kind)
            p.swap(q)
            q = nil
            collect()
            -- Widgets made meanwhile would take the places of any freed.
            local others = {}
            for i = 1, 8 do
                others[i] = make(kind, 3)
            end
            assert(part[2](taken) == 7, where)
            taken, others, p = nil, nil, nil
            collect()
        end
    end
end
