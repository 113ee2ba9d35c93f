#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstddef>
#include <vector>

namespace zq::misc {

// A life that others can follow: once it ends, every life that follows it has ended too, however
// long the line of followers. Whoever must know whether something it depends on is still there asks
// its own life, at the same cost whatever it depends on through. A life ends only by End (a tracked
// object ends its own as it goes); being let go of ends nothing. Main thread only.
class CLife {
public:
    CLife() = default;
    CLife(const CLife&) = delete;
    CLife& operator=(const CLife&) = delete;

    bool IsEnded() const { return m_Ended; }
    // Ends this life and every life that follows it, by a walk that keeps its own list: a line of
    // followers may be longer than the stack goes.
    void End();
    // The follower ends when this life ends; at once when this life has ended, or when the follower
    // cannot be recorded (no memory), since it must never outlive this life unseen.
    void Lead(const boost::shared_ptr<CLife>& follower);

private:
    bool m_Ended = false;
    // Followers no one holds any more are dropped as the list grows.
    std::vector<boost::weak_ptr<CLife>> m_Followers;
    std::size_t m_DropAt = 8;
};

// Base of objects that their owner deletes while others may still hold their address: a clip's
// objects and paths, which the clip's next load deletes; a Lua host, which the value that made it
// takes along; the timers the time manager ends. Whoever may outlive such an object takes a weak
// reference to its life (GetLife) and tells by it whether the object is still there, whatever
// object a later allocation puts at the same address; checking it costs no lookup. Main thread
// only: the life is made on first use and ends with the object, or earlier by EndLife, and then
// ends every life that follows it (CLife::Lead).
class CTrackedObj {
public:
    // A weak reference to the object's life: expired once the object is deleted or its life ended.
    boost::weak_ptr<CLife> GetLife() const;

protected:
    CTrackedObj() = default;
    // A copy is a new object, with a life of its own.
    CTrackedObj(const CTrackedObj&) {}
    CTrackedObj& operator=(const CTrackedObj&) { return *this; }
    ~CTrackedObj();

    // Ends the life before the object goes: from now on it reads as gone to every holder, and
    // GetLife answers an expired reference. For a destructor whose body still runs code that may
    // reach the object through a holder (a Lua host's finalisers).
    void EndLife();

private:
    mutable boost::shared_ptr<CLife> m_Life;
    bool m_LifeEnded = false;
};

} // namespace zq::misc
