#pragma once

#include "engine/misc/CallScope.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace zq::misc {

class CRefCountedObj;

void intrusive_ptr_add_ref(const CRefCountedObj* obj);
void intrusive_ptr_release(const CRefCountedObj* obj);
// Releases the reference a holder made at the birth serial born kept, and reckons the object born
// no later than the holder: code that reached it through the holder (a reference to a pointer whose
// object a script swapped in since) may be as old as the holder.
void ReleaseHeldSince(const CRefCountedObj* obj, uint64_t born);

// Base of the engine's shared objects (widgets, windows, effects, scene objects), held through
// boost::intrusive_ptr. A new object has no holders and must be handed to a pointer before anything
// else keeps it; it deletes itself when the last pointer lets go, unless a call is running
// (CCallScope): it is then retired, and deleted when the outermost call returns. Main thread only:
// the count is plain, neither locked nor atomic.
class CRefCountedObj {
public:
    CRefCountedObj() = default;
    // A copy is a new object: it has none of the original's holders.
    CRefCountedObj(const CRefCountedObj&) {}
    CRefCountedObj& operator=(const CRefCountedObj&) { return *this; }
    virtual ~CRefCountedObj();

    // Number of intrusive pointers holding the object (for tests and diagnostics).
    uint32_t GetRefCount() const { return m_RefCount; }
    // The last holder let go while a call was running: the object waits for the call's end to be
    // deleted, and counts as gone meanwhile (a script is given nil for it). Held again (engine code
    // that keeps it by its address), it is live again.
    bool IsRetired() const { return m_Retired; }
    // When it was made, among everything a frame nested in a call may delete (CFrameScope).
    uint64_t GetBirthSerial() const { return m_Born; }

private:
    friend void intrusive_ptr_add_ref(const CRefCountedObj* obj);
    friend void intrusive_ptr_release(const CRefCountedObj* obj);
    friend void ReleaseHeldSince(const CRefCountedObj* obj, uint64_t born);
    friend void RetireObject(CRefCountedObj* object);
    friend class CCallScope;

    // 32 bits: a byte-sized count wraps at 256 holders and would free an object still in use.
    mutable uint32_t m_RefCount = 0;
    mutable bool m_Retired = false;
    // In the list of retired objects: once, however often its count comes back to none.
    mutable bool m_Waiting = false;
    mutable uint64_t m_Born = CCallScope::NewBirthSerial();
};

} // namespace zq::misc
