#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace zq::misc {

// The span of a running call: a bound call a script makes, the application's start and load, a
// widget's load, and the frames of the engine's loop (CFrameScope). Those calls nest; while any is
// open, an object whose last owner lets go is not deleted but retired, and deleted when the
// outermost call returns. The engine code below a call may still read what a handler let go of (a
// parent it reports to, the window a walk runs in, the node it answers): with this, everything it
// reads lives until it is done.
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

    static bool IsOpen() { return s_Depth > 0; }

    // Runs action(object) now when no call is open, or when the outermost call returns:
    // for objects deleted otherwise than by a count (those a script owns). born is the birth serial
    // (NewBirthSerial) of what the action lets go of, taken when it was made: a frame nested in a
    // call (a modal window's) runs the action at its own end when it was made after the frame's
    // barrier. 0 is "not known": the action waits for the outermost call.
    using Action = void (*)(void* object);
    static void Defer(Action action, void* object, uint64_t born = 0);
    // The holder (a shared pointer, an owning pointer) let go of when the outermost call returns, or
    // now outside any call.
    template <typename Holder>
    static void DeferRelease(Holder holder, uint64_t born)
    {
        if (IsOpen())
            Defer([](void* kept) { delete static_cast<Holder*>(kept); }, new Holder(std::move(holder)), born);
    }

    // A serial for something being made, later than every one given before.
    static uint64_t NewBirthSerial() { return ++s_Serial; }

    // What is waiting (for tests and the cost measurements).
    static std::size_t GetRetiredCount();

private:
    friend class CFrameScope;
    friend void RetireObject(class CRefCountedObj* object);

    static void Enter() { ++s_Depth; }
    static void Leave()
    {
        --s_Depth;
        if (s_Depth < s_BarrierDepth)
            DropBarriers();
        if (s_Depth == 0 && s_Pending)
            DeleteRetired(0);
    }
    // Deletes what was retired and runs what was deferred, all of it for 0, else only what was born
    // after bornAfter; what those deletions let go of goes in the same pass.
    static void DeleteRetired(uint64_t bornAfter);
    static void DropBarriers();

    static inline uint32_t s_Depth = 0;
    // Something waits (for the outermost end).
    static inline bool s_Pending = false;
    // Something joined the lists since the last deletion a frame made (for a nested frame's end).
    static inline bool s_Fresh = false;
    // Starts above 0, so that a barrier is never the "everything" of DeleteRetired.
    static inline uint64_t s_Serial = 1;
    // The depth of the innermost call whose nested frames have a barrier; 0 for none.
    static inline uint32_t s_BarrierDepth = 0;
};

// A frame of the engine's loop: a frame step, the drawing of a frame, a message handled. Outside any
// call it is an outermost call like the others. Nested in a call (a modal window runs its loop
// inside the bound call that opened it; a message sent while another is handled), it is a frame of
// a nested loop: what was born after the barrier of that enclosing call and let go of is deleted
// when the frame ends, and only what is older waits for the outermost end. The barrier is the birth
// serial when the first frame nested in that call began: the code suspended below it (the call, and
// everything under it) holds nothing born later, and between two of its frames only the loop runs,
// which holds nothing.
class CFrameScope {
public:
    CFrameScope();
    ~CFrameScope();
    CFrameScope(const CFrameScope&) = delete;
    CFrameScope& operator=(const CFrameScope&) = delete;

private:
    // 0 for a frame outside any call.
    uint64_t m_Barrier = 0;
};

} // namespace zq::misc
