-- zq.core against a whole engine.
local core = zq.core
local app = core.g_Application

-- Constants and globals.
assert(core.CApplication.DebugNone == 0 and core.CApplication.DebugCheats == 1)
assert(core.CApplication.DebugLight == 2 and core.CApplication.DebugHeavy == 3)
assert(core.ZQ_Unknown == 0 and core.ZQ_Windows == 1 and core.ZQ_MacOSX == 2 and core.ZQ_iPhone == 3)
assert(core.g_ZQPlatform == core.ZQ_Windows)
assert(app ~= nil)

-- Classes without constructors cannot be called.
for _, name in ipairs({ "CApplication", "CTimeManager", "CTimer", "CGroupTimer", "CTextureManager",
                        "CFontManager", "CAudioManager" }) do
    assert(not pcall(core[name]), name .. " has no constructor")
end

-- The debug level takes only the levels that exist.
app.SetDebugLevel(core.CApplication.DebugLight)
assert(app.GetDebugLevel() == 2)
app.SetDebugLevel(7)
assert(app.GetDebugLevel() == core.CApplication.DebugHeavy)
app.SetDebugLevel(0)

-- The application's parts.
assert(app.GetRenderer() ~= nil)
assert(app.GetRenderer().GetSourceResolution().X == 1024)
assert(type(app.GetAppDataFolder().c_str()) == "string")
refused(function() return app.GetResourceDeclarations() end, "can't find GenericClass")

-- Textures and fonts by name; a font's name by the very object.
local textures = app.GetTextureManager()
local puff = textures.GetItem("puff")
assert(puff ~= nil and puff.GetWidth() == 16)
assert(textures.GetItemId(puff) == "puff")
assert(textures.GetItem("nothing") == nil)
local fonts = app.GetFontManager()
local font = fonts.GetItem("main")
assert(font ~= nil and fonts.GetItemId(font) == "main")
assert(fonts.GetItem("nothing") == nil)

-- Audio: answers without a sound declared.
local audio = app.GetAudioManager()
assert(type(audio.IsAudioAvailable()) == "boolean")
assert(audio.IsSound("nothing") == false)
assert(audio.IsSound(12345) == false)
audio.SetGroupVolume("music", 0.5)

-- Time tree.
local time = app.GetTimeManager()
assert(time.GetTimer("") == nil)
assert(time.GetTimer("nobody") == nil)
local group = time.AttachGroupTimer("lua_group", nil)
assert(time.GetTimer("lua_group").GetId().c_str() == "lua_group")
group.SetTime(40)
assert(time.GetTimer("lua_group").GetTime() == 40)
group.SetK(2.7)
assert(group.GetK() == 2)
group.SetK(-1)
assert(group.GetK() == -1)
local child = group.AttachGroupTimer("inner")
assert(group.GetChildGroupTimer("inner").GetId().c_str() == "inner")
local timer = group.AttachTimer()
timer.SetTime(7)
assert(timer.GetTime() == 7)
timer.Pause(true)
assert(timer.IsPaused())

-- A destroyed timer or group is refused as gone instead of touching freed memory; so is a group
-- destroyed with its parent.
timer.Destroy()
refused(function() return timer.GetTime() end, "the object of zq.core.CTimer is gone")
refused(function() return timer.Destroy() end, "the object of zq.core.CTimer is gone")
group.Destroy()
assert(time.GetTimer("lua_group") == nil)
refused(function() return child.GetId() end, "the object of zq.core.CGroupTimer is gone")

-- A wrapper owns its timer: the timer it gives keeps the wrapper alive while the script holds it,
-- and collecting the wrapper removes the timer.
local wrapped = core.CTimerWrapper(time.AttachTimer(nil))
local inside = wrapped.Get()
inside.SetTime(3)
local copy = core.CTimerWrapper(wrapped)
assert(copy.Get().GetTime() == 3)
wrapped = nil
collect()
assert(inside.GetTime() == 3)
inside = nil
collect()
assert(copy.Get().GetTime() == 3)
local groupWrapper = core.CGroupTimerWrapper(time.AttachGroupTimer("wrapped", nil))
assert(groupWrapper.Get().GetId().c_str() == "wrapped")
groupWrapper = nil
collect()
assert(time.GetTimer("wrapped") == nil)

-- Settings: a tree built by the script.
collect()
local start = live("groups")
local settings = core.CSettings()
local root = core.CSettingsGroup("root")
root.AddValue("name", "lamp")
root.AddValue("size", std.string("3"))
assert(root.IsValue("name") and not root.IsValue("colour"))
assert(root.GetValue("name").c_str() == "lamp")
assert(root.EnumAttributes() == 2 and root.GetAttribute(0).c_str() == "name")
local leaf = core.CSettingsGroup("leaf")
leaf.AddValue("kind", "door")
root.AddChild(core.SettingsGroupPtrT(leaf), "front")
assert(root.EnumChildren("leaf") == 1 and root.EnumChildren("") == 1)
assert(root.GetFirstChild().GetId().c_str() == "leaf")
assert(root.GetNamedChild("front", false).GetValue("kind").c_str() == "door")
assert(root.GetChildByAttribute("leaf", "kind", "door", false).GetId().c_str() == "leaf")
assert(root.GetChildByAttributeRef("leaf", "kind", "wall", false) == nil)
assert(root.GetFirstChild().GetNextSiblingRef() == nil)

-- A missing child: the shared empty node, or nil from the Ref form.
local missing = root.GetChild("none", false)
assert(missing.EnumChildren("") == 0 and missing.GetId().c_str() == "")
assert(root.GetChildRef("none", false) == nil)
assert(root.GetNamedChildRef("none", false) == nil)

-- What GetChild gives is const: reads work, writes fit no overload.
local found = root.GetChild("leaf", false)
assert(found.GetValue("kind").c_str() == "door")
assert(found.GetChildRef("x", false) == nil)
refused(function() return found.AddValue("a", "b") end)
refused(function() return found.AddChild(core.SettingsGroupPtrT(core.CSettingsGroup("x")), "") end)
collect()

-- The document loads from a file, reporting a missing one as false.
assert(settings.LoadXml("no/such/file.xml") == false)
assert(settings.EnumChildren("") == 0)

-- Ownership: a group taken over by SettingsGroupPtrT lives while either value can reach it, and
-- is deleted exactly once when neither can.
collect()
local base = live("groups")
do
    local g = core.CSettingsGroup("held")
    local p = core.SettingsGroupPtrT(g)
    assert(live("groups") == base + 1)
    g = nil
    collect()
    assert(p.get().GetId().c_str() == "held")
    assert(live("groups") == base + 1)
    p = nil
    collect()
    assert(live("groups") == base)
end
collect()
assert(live("groups") == base)
do
    local g = core.CSettingsGroup("kept")
    local p = core.SettingsGroupPtrT(g)
    p = nil
    collect()
    assert(g.GetId().c_str() == "kept")
end
collect()
assert(live("groups") == base)

-- A tree keeps what it was given after the script drops its values.
do
    local child = core.CSettingsGroup("kid")
    root.AddChild(core.SettingsGroupPtrT(child), "")
end
collect()
assert(live("groups") >= base + 1)
assert(root.GetChild("kid", false).GetId().c_str() == "kid")
root.RemoveChild(root.GetChild("kid", false))
collect()

-- A pointer is one more owner of a group that shared pointers own: one the script made (two
-- pointers share it, and it outlives the value that made it), a document the script made; the
-- application's settings, which the application owns alone, are refused.
do
    local g = core.CSettingsGroup("twice")
    local first = core.SettingsGroupPtrT(g)
    local second = core.SettingsGroupPtrT(g)
    g, first = nil, nil
    collect()
    assert(second.get().GetId().c_str() == "twice")
    local other = reported(function() return core.SettingsGroupPtrT(app.GetSettings()) end, "SettingsGroupPtrT takes only")
    assert(other.get() == nil)
    local doc = core.SettingsGroupPtrT(core.CSettings())
    collect()
    assert(doc.get() ~= nil and doc.get().EnumChildren("") == 0)
end
collect()
-- A child's reference keeps its parent's tree alive after the script drops the parent, and the
-- shared empty node's does too, since the binding cannot tell it apart from a child.
local kind = root.GetChild("leaf", false)
root, leaf, found, settings = nil, nil, nil, nil
collect()
assert(live("groups") > start)
assert(kind.GetValue("kind").c_str() == "door")
assert(missing.GetId().c_str() == "")
kind = nil
collect()
assert(live("groups") > start)
-- Every group the script made is deleted once it can no longer be reached.
missing = nil
collect()
assert(live("groups") == start)
