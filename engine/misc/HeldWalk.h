#pragma once

namespace zq::misc {

// A walk over a list of counted pointers whose visits run code (a script, a callback) that may
// change the list. The walk copies the list before its first visit, so it holds every element it
// started with for its whole length, and visits an element only while isStillIn finds it where the
// walk found it: one taken out by an earlier visit gets nothing more from this walk, and one added
// meanwhile waits for the next.
template <typename List, typename IsStillIn, typename Visit>
void WalkHeld(const List& list, IsStillIn isStillIn, Visit visit)
{
    const List held = list;
    for (const auto& element : held) {
        if (isStillIn(element))
            visit(element);
    }
}

} // namespace zq::misc
