#pragma once

namespace zq::lua {

class CLua;

// Puts the engine's script API into one host: the tables "zq" and "std" and the global text
// functions. Runs the namespace registrations in their fixed order, then the application's
// OnBindLua hook. Called once for "main" at start-up and by scripts (zq.lua.BindZQ) for other hosts.
void BindZQ(CLua& lua);

// The namespace registrations BindZQ runs. Each opens its own binding bracket on the host, builds
// its declarations under a root "zq" and exports them.
// zq.core: the application, settings, timers and the texture, font and audio managers.
void BindCoreModule(CLua& lua);
// zq.graphics: the renderer, images, textures, fonts, colours, particles, videos and Flash.
void BindGraphicsModule(CLua& lua);
// zq.gui: key codes, insets, widgets, windows, effects and the cursor.
void BindGuiModule(CLua& lua);
// zq.misc with the value types, the fixed strings in "zq", the global functions, and "std".
void BindMiscModule(CLua& lua);
// "std": the math functions and the classes string and wstring. Runs inside BindMiscModule's bracket.
void BindStdModule(CLua& lua);
// zq.lua: the host class, CLua.GetLua and BindZQ.
void BindLuaHostModule(CLua& lua);
// zq.sound: an empty table.
void BindSoundModule(CLua& lua);
// zq.replay: input recording and playback.
void BindReplayModule(CLua& lua);
// zq.diag and zq.diag.message: log lines and message boxes.
void BindDiagModule(CLua& lua);

} // namespace zq::lua
