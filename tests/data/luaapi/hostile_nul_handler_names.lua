-- A handler's name that a script gives (a Lua widget's table, a mini-game's handlers) is kept whole
-- as a string, and the engine calls the function of that name. A name holding a NUL must not be read
-- up to the NUL, where it names another function (here Hijack): it is refused, or it names nothing.
hijacked = {}
function Hijack(...)
    hijacked[#hijacked + 1] = select('#', ...)
    return true
end
local point = zq.misc.IntVector(1, 1)

local cases = {
    ['CLuaWidget.SetOverloadTable'] = function()
        local widget = zq.gui.CLuaWidget('w', 0, 0)
        widget.SetLua('main')
        widget.SetOverloadTable('Hijack\0')
        widget.OnMouseDown(point, zq.gui.CBaseWidget.LeftButton, 0, false)
    end,
    ['CMiniGameWidget.SetOnLoadScriptName'] = function()
        local widget = vminigames.CMiniGameWidgetPtrT(vminigames.CMiniGameWidget())
        widget.SetOnLoadScriptName('Hijack\0', 'main')
    end,
    ['CMiniGameWidget.SetOnMouseMoveScriptName'] = function()
        local widget = vminigames.CMiniGameWidgetPtrT(vminigames.CMiniGameWidget())
        widget.SetOnLoadScriptName('', 'main')
        widget.SetOnMouseMoveScriptName('Hijack\0')
        widget.OnMouseMove(point, 0, false)
    end,
    ['CMiniGameWidget.SetGroupScriptName'] = function()
        local widget = vminigames.CMiniGameWidgetPtrT(vminigames.CMiniGameWidget())
        widget.SetOnLoadScriptName('', 'main')
        widget.SetGroupScriptName('Hijack\0')
        widget.SetOnMouseMoveScriptName('OnMouseMove')
        widget.OnMouseMove(point, 0, false)
    end,
}
local called = {}
for name, case in pairs(cases) do
    hijacked = {}
    case()
    take_log()
    if #hijacked > 0 then
        called[#called + 1] = name
    end
end
table.sort(called)
assert(#called == 0, 'a name cut at its NUL called Hijack: ' .. table.concat(called, ', '))
