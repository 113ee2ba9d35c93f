-- The reference scene's window: 1024 x 768, no vertical sync, nothing but graphics.
function love.conf(t)
    t.identity = "zq-bench-reference-scene"
    t.window.title = "reference scene"
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 0
    t.window.resizable = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
end
