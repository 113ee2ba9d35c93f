-- While the dialog is up, a handler swaps the script's pointer to it, the one DoModal was given, for
-- an empty one, then ends the dialog: DoModal answers the dialog's result all the same, read from the
-- window it was given, not from what the script's pointer holds by then.
local gui = zq.gui
local main = zq.core.g_Application.GetMainWindow()
-- The pointer is of the parameter's own class, so that nothing is built from it for the call.
local dialog = gui.CBaseWindowPtrT(gui.CWindow())
local swapped = false

Swapper = { __CreateInstance = function() return "" end }
function Swapper.DoUpdate(widget)
    if not swapped then
        swapped = true
        local window = dialog.get()
        dialog.swap(gui.CBaseWindowPtrT(nil))
        window.EndModal(7)
    end
    return true
end

local swapper = gui.CLuaWidget("swapper", 0, 0)
swapper.SetLua("main")
swapper.SetOverloadTable("Swapper")
dialog.AddWidget(gui.CWidgetPtrT(swapper))
swapper = nil

assert(main.DoModal(dialog) == 7)
assert(swapped)
assert(not dialog.get())
