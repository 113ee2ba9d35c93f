-- zq.misc and zq.misc.anim with the engine types their methods take and give.
local anim = zq.misc.anim
local app = zq.core.g_Application

-- The writer's two-flag form: the second flag changes nothing.
local function written(writer)
    local path = os.tmpname()
    writer.SaveToFile(path)
    local file = io.open(path, "rb")
    local text = file:read("*a")
    file:close()
    os.remove(path)
    return text
end
do
    local withDeclaration = zq.misc.CXmlWriter(true, false)
    local element = zq.misc.CXmlElement(withDeclaration, "a")
    element.Flush()
    assert(written(withDeclaration):find("^<%?xml"))
    local plain = zq.misc.CXmlWriter(false, true)
    zq.misc.CXmlElement(plain, "b").Flush()
    assert(written(plain):find("^<b"))
end

-- Clip objects give colours, states and paths as objects.
local clip = anim.CClip()
clip.Load("door")
local knob = clip.FindObject("knob")
assert(knob.GetType() == "image")
local colour = knob.GetColor()
assert(colour.Alpha == 255 and colour == zq.graphics.Color())
local state = knob.GetState()
assert(state.x == 5 and state.y == 6)
state.x = 9
state.color = zq.graphics.Color(1, 2, 3)
assert(state.color.Red == 1 and knob.GetState().x == 5)
local fresh = anim.ClipObjectBase.KeyPoint()
assert(fresh.time == 0 and fresh.interpolate == false)
assert(knob.GetPath() == nil)
clip.SetColor(zq.graphics.Color(10, 20, 30))
assert(clip.GetColor().Green == 20)
clip.Draw(app.GetRenderer())
knob.Draw(app.GetRenderer())

-- An object found in a clip belongs to it and comes back const: reads work, writes are refused.
assert(knob.IsVisible() == true)
refused(function() knob.SetVisible(false) end)
refused(function() knob.SetPos(zq.misc.FloatVector(1, 1)) end)
assert(knob.IsVisible() == true and knob.GetPos().X == 5)

-- An object the script made takes a path and its own state.
local own = anim.CImageObject("puff")
own.SetPath(nil)
assert(own.GetPath() == nil)
own.SetColor(zq.graphics.Color(4, 5, 6))
assert(own.GetColor() == zq.graphics.Color(4, 5, 6))
assert(anim.CPathObject ~= nil and anim.CImageObject.GetClassType() == "image")

-- A path found on an object of the clip is a CPathObject that another object may follow.
local path = clip.FindObject("rider").GetPath()
assert(path ~= nil and path.GetId().c_str() == "route")
assert(clip.FindObject("rider").IsSnapToPath())
own.SetPath(path)
assert(own.GetPath().GetId().c_str() == "route")
own.SetPath(nil)
assert(own.GetPath() == nil)

-- A path found through a clip's object keeps the clip alive after the script drops the clip.
do
    local kept = anim.CClip()
    kept.Load("door")
    local route = kept.FindObject("rider").GetPath()
    kept = nil
    collect()
    assert(route.GetId().c_str() == "route")
end
