#pragma once

#include <string>

namespace qe {

class CLevel;

// What a level must be for its saved state (CLevel::Save with the state alone, as a player's save
// holds it) to read back as it was saved, into the same level. The save writes every text as UTF-8,
// a byte that is not UTF-8 as U+FFFD; it packs a colour into one number, a byte a part; and its
// reader puts each element back into the one of the same id in its list. So a level without a
// scene (whose save puts nothing back, which Load answers as a state it cannot use), one whose id, or a
// scene's, object's, group member's or area's id or hint, is not UTF-8, whose object has a colour
// part outside 0..255, or whose scene, object, area or group member shares its id with another of
// its list would lose part of every save, or have it refused, at every Play. The quest tool refuses
// such a quest and the game refuses to make such a level, both by this rule and with its reason.
class CLevelStateCheck {
public:
    // True when every state of the level reads back; otherwise false with the first fault found in
    // reason, naming where it is.
    static bool Check(const CLevel& level, std::string& reason);
};

} // namespace qe
