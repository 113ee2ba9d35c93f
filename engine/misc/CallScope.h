#pragma once

#include <cstddef>
#include <cstdint>

namespace zq::misc {

// The span of a running call: a script handler the engine runs, a bound call a script makes, a frame
// step or a message the application handles. Those calls nest; while any is open, an object whose
// last owner lets go is not deleted but retired, and deleted when the outermost call returns. The
// engine code below a call may still read what a handler let go of (a parent it reports to, the
// window a walk runs in, the node it answers): with this, everything it reads lives until it is done.
//
// What is retired reads as gone from the moment it is: a reference-counted object answers
// IsRetired(), a script is given nil for it, and nothing holds it any more (the engine's lists hold
// what they list). Main thread only, like the counts it serves.
class CCallScope {
public:
    CCallScope() { Enter(); }
    ~CCallScope() { Leave(); }
    CCallScope(const CCallScope&) = delete;
    CCallScope& operator=(const CCallScope&) = delete;

    // The same without an object, for a span that opens and closes in two functions.
    static void Enter() { ++s_Depth; }
    static void Leave()
    {
        if (--s_Depth == 0 && s_Pending)
            DeleteRetired();
    }
    static bool IsOpen() { return s_Depth > 0; }

    // Runs action(context, object) now when no call is open, or when the outermost call returns:
    // for objects deleted otherwise than by a count (those a script owns).
    using Action = void (*)(const void* context, void* object);
    static void Defer(Action action, const void* context, void* object);

    // What is waiting (for tests and the cost measurements).
    static std::size_t GetRetiredCount();

private:
    friend void RetireObject(class CRefCountedObj* object);
    // Deletes what was retired; what those deletions let go of goes in the same pass.
    static void DeleteRetired();

    static inline uint32_t s_Depth = 0;
    static inline bool s_Pending = false;
};

} // namespace zq::misc
