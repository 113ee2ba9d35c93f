#pragma once

namespace zq::lua {
class CLua;
}

namespace vminigames {

// Puts the table "vminigames" into one host: the class CMiniGameWidget with its holder class, and
// g_MainLua, which reads as the host named "qe_level" at the time it is read (nil when there is none).
void BindMiniGames(zq::lua::CLua& lua);

} // namespace vminigames
