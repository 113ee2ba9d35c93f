#pragma once

#include "engine/misc/Vector.h"

#include <functional>
#include <vector>

namespace tavo {
class CApp;
}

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

// A step of the level's solution: when the game is ready for it, and where the player clicks then
// (kNowhere when there is nothing to click).
struct LevelStep {
    const char* what;
    std::function<bool(tavo::CApp&)> ready;
    std::function<misc::Vector<int>(tavo::CApp&)> where;
    // False where what the step does is not kept when the level is left: the item taken from the
    // box onto the cursor goes back into the box, and the lights-out game starts afresh.
    bool kept;
};

// Level "house" from its first scene, shown, to the lights-out game won, as the play-through
// solves it.
std::vector<LevelStep> LevelSolution();

} // namespace sample
} // namespace zq::tools
