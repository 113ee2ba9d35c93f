#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace zq::misc {

// Base of objects that their owner deletes while others may still hold their address: a clip's
// objects and paths, which the clip's next load deletes; a Lua host, which the value that made it
// takes along; the timers the time manager ends. Whoever may outlive such an object takes a weak
// reference to its life (GetLife) and tells by it whether the object is still there, whatever
// object a later allocation puts at the same address; checking it costs no lookup. Main thread
// only: the life is made on first use and ends with the object, or earlier by EndLife.
class CTrackedObj {
public:
    // A weak reference to the object's life: expired once the object is deleted or its life ended.
    boost::weak_ptr<const void> GetLife() const;

protected:
    CTrackedObj() = default;
    // A copy is a new object, with a life of its own.
    CTrackedObj(const CTrackedObj&) {}
    CTrackedObj& operator=(const CTrackedObj&) { return *this; }
    ~CTrackedObj() = default;

    // Ends the life before the object goes: from now on it reads as gone to every holder, and
    // GetLife answers an expired reference. For a destructor whose body still runs code that may
    // reach the object through a holder (a Lua host's finalisers).
    void EndLife();

private:
    mutable boost::shared_ptr<const void> m_Life;
    bool m_LifeEnded = false;
};

} // namespace zq::misc
