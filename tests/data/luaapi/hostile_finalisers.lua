-- Finalisers run scripts wherever Lua allocates memory: here one runs while a call pushes its
-- result, the first allocation the call makes, and deletes the object the result is (its group, or
-- the host itself). The result reads as gone; nothing reads the deleted object.
local function garbage()
    getmetatable(newproxy(true)).__gc = function()
        local action = armed
        armed = nil
        if not stopped then garbage() end
        if action then action() end
    end
end
garbage()
-- Runs call(...), and action from a finaliser at the first allocation the call makes.
local function at_next_allocation(action, call, ...)
    collectgarbage("setpause", 0)
    collectgarbage("setstepmul", 0)
    collectgarbage("collect")
    armed = action
    local result = call(...)
    collectgarbage("setpause", 200)
    collectgarbage("setstepmul", 200)
    collectgarbage("collect")
    assert(armed == nil, "the finaliser did not run")
    return result
end

local time = zq.core.g_Application.GetTimeManager()
local cases = {
    function(g) return g.AttachGroupTimer, "" end,
    function(g) return time.AttachGroupTimer, "", g end,
    function(g) return g.AttachTimer end,
}
for _, case in ipairs(cases) do
    local g = time.AttachGroupTimer("", nil)
    local made = at_next_allocation(function() g.Destroy() end, case(g))
    refused(function() return made.GetTime() end, "gone")
end

local host = zq.lua.CLua("finalised", false)
local found = at_next_allocation(function() free(host) end, zq.lua.CLua.GetLua, "finalised")
refused(function() return found.GetId() end, "gone")
assert(zq.lua.CLua.GetLua("finalised") == nil)

stopped = true
collect()
