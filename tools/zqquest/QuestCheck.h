#pragma once

#include <string>

namespace zq::core {
class CSettings;
}

namespace zq::tools {

// What the quest tool asks of a quest file before it writes a cache from it. The engine reads far
// less strictly (it skips what it does not know and reads a bad number as 0), so a mistake in the
// file would otherwise only show as a level that is missing or wrong when the game runs.
class CQuestCheck {
public:
    // True when the document holds a quest the game can play: the top element "Quest" with at least
    // one "level", every level with an id of its own, in a level every scene with an id of its own and
    // at most one list of objects and one of areas, objects of a type the engine makes ("image" or
    // "clip") holding no elements, points holding none, ids and picture ids that the cache keeps
    // whole as names (at most 87 bytes, no NUL), numbers where the file holds numbers, and levels
    // whose saves read back (qe::CLevelStateCheck, the rule the game refuses a level by). Otherwise
    // false with the first fault found in reason, naming where it is.
    static bool Check(const core::CSettings& document, std::string& reason);
};

} // namespace zq::tools
