#pragma once

#include <string>

namespace zq::core {
class CSettings;
}
namespace zq::gui {
class CWindow;
}
namespace zq::lua {
class CLua;
}

namespace qe {

class CLevel;

// Starts a level in a host: registers "qe" and "vminigames", defines __g_InitScript from the init
// script (defined, not called), runs "scripts/game_engine/quest.lua" and hands the seven values to
// its "quest.StartLevel". Errors of each step are reported by the host and the next step still runs;
// 0 when "quest.StartLevel" fails or is missing.
int StartLevel(zq::lua::CLua* lua, zq::gui::CWindow* window, CLevel* level, const std::string& textA,
               const zq::core::CSettings* settings, const std::string& initScript, const std::wstring& wideText,
               const std::string& textB, bool flag);
// "quest.OnClose" of the host; false when it fails or is missing.
bool OnClose(zq::lua::CLua* lua);

} // namespace qe
