-- Helpers for the engine API scripts. The host reports a call that fits no overload through its
-- log and the call answers nothing; refused() checks that such a report came.
function refused(f, text)
    take_log()
    local results = { f() }
    local log = take_log()
    assert(#results == 0, "a refused call answers nothing")
    assert(log:find(text or "Can't match", 1, true), "expected a report, got: " .. log)
end

-- The report of a call the engine turned away with a log line of its own.
function reported(f, text)
    take_log()
    local results = { f() }
    local log = take_log()
    assert(log:find(text, 1, true), "expected '" .. text .. "' in the log, got: " .. log)
    return unpack(results)
end

-- A settings group with the given values, and one added under another (under an object name).
function settings_node(name, values)
    local group = zq.core.CSettingsGroup(name)
    for key, value in pairs(values or {}) do
        group.AddValue(key, value)
    end
    return group
end
function add_node(parent, child, object)
    parent.AddChild(zq.core.SettingsGroupPtrT(child), object or "")
    return child
end

function collect()
    collectgarbage("collect")
    collectgarbage("collect")
end
-- Lets go of a bound value now, as a script may (an explicit __gc), whoever else holds it.
function free(value)
    getmetatable(value).__gc(value)
end

-- Whether the widget has one of that id among its children, however deep.
function found(widget, id)
    return widget.GetWidget(id, true).get() ~= nil
end

-- For scripts run in the host bound as the game binds it, from the sample game's folder: its level
-- played as the game plays it (see the sample's quest.lua), in a level host of its own and a window.
function start_sample_level()
    function OnLevelEnd(id, result)
    end
    local host = zq.lua.CLua("qe_level", true)
    zq.lua.BindZQ(host)
    __QEBindGame(host)
    qe.g_QuestData.Instance().Load()
    local level = qe.g_QuestData.Instance().CreateLevel("house")
    local window = zq.gui.CWindowPtrT(zq.gui.CWindow())
    assert(qe.StartLevel(host, window, level, "OnLevelEnd", nil, "", "", "", false) == 1)
    return host, level, window
end
