#pragma once

#include "engine/misc/CallScope.h"

#include <vector>

namespace zq::misc {

// A walk over a list of counted pointers whose visits run code (a script, a callback) that may
// change the list, by the rule of every walk that calls out (a widget's over its children too): the
// walk is a running call, so the elements it started with live to its end whatever is let go of; it
// keeps them by their address and holds none of them, so that one let go of meanwhile reads as gone
// (retired), as it would outside the walk. It visits an element only while isStillIn finds it where
// the walk found it: one taken out by an earlier visit gets nothing more from this walk, and one
// added meanwhile waits for the next. Main thread only, like the counts.
template <typename List, typename IsStillIn, typename Visit>
void WalkByAddress(const List& list, IsStillIn isStillIn, Visit visit)
{
    const CCallScope call;
    std::vector<typename List::value_type::element_type*> walked;
    walked.reserve(list.size());
    for (const auto& element : list)
        walked.push_back(element.get());
    for (auto* element : walked) {
        if (isStillIn(element))
            visit(element);
    }
}

} // namespace zq::misc
