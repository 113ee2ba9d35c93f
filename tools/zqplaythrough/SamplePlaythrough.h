#pragma once

namespace zq::tools {

class CInputSession;

// One play-through of the sample game from its main menu to its end, as a player makes it: a new
// player, the options changed, level "house" solved with its lights-out game won, the records
// shown, the game quit. Where to click is worked out from the running game (widgets by id, the
// quest's objects and areas, the level scripts' own layout), so the steps follow the data when it
// changes.
namespace sample {

constexpr const char* kPlayerName = "Rowan";
// Where across the music slider the player clicks (0 its left end).
constexpr float kMusicSliderAt = 0.3f;

void AddPlaythrough(CInputSession& session);

} // namespace sample
} // namespace zq::tools
