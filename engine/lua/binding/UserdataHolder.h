#pragma once

#include "engine/misc/CallScope.h"
#include "engine/misc/TrackedObj.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <typeinfo>

struct lua_State;

namespace mluabind {

class CHost;
class GenericClass;

// The whole block of every full userdata the binding makes. Other code's userdata (io files,
// directory objects, newproxy) differ in size or tag and are never read as holders.
struct UserdataHolder {
    static constexpr uint32_t kTag = 0x4D4C4248; // "MLBH"

    void* object = nullptr;
    // The record that describes the object; for a view through a base class, that base's record.
    GenericClass* genericClass = nullptr;
    // Lua owns the object: the class's __gc deletes it.
    uint8_t owned = 0;
    // Only const methods may be called and no member may be assigned.
    uint8_t isConst = 0;
    // The holder keeps one counted reference to a reference-counted object, released by __gc in
    // place of the owned rule.
    uint8_t counted = 0;
    // The collector finalised the userdata while calls or views still counted themselves in it (a
    // view's original, once a script cut the view's tie to it with debug.setfenv): the registry keeps
    // it until the last of them lets it go.
    uint8_t kept = 0;
    // Counted in the holder it depends on (links of its origin or its container), until its own
    // finalisation lets that holder go.
    uint8_t linked = 0;
    // The holder has the life of its object (see life).
    uint8_t tracked = 0;
    // Its __gc ran (explicitly or at finalisation): a line of handles made from it afterwards is not
    // followed and reads as gone.
    uint8_t letGo = 0;
    uint32_t tag = kTag;
    // Calls of the binding running on the object through this holder (or through a view of it, a
    // member of it), each with a CallKeepAlive.
    uint32_t calls = 0;
    // Views, member references and tied results depending on this holder (as their source or their
    // origin) that were not finalised yet: they read it (whether the object is gone, whom ownership
    // changes go to) until then, whatever became of the ties a script can reach.
    uint32_t links = 0;
    // A view's holder that owns the object (a method's object seen through a base class, a cast
    // view); ownership changes go there. Null for a holder that is its own owner; never itself a view,
    // so that whom ownership changes go to is found in one step however views were made of views.
    UserdataHolder* origin = nullptr;
    // For a reference to a member, or a result tied to the object it refers into: the holder of that
    // object.
    UserdataHolder* container = nullptr;
    // The holder this one was made from (a view's original, a member's or a tied result's object): it
    // reads as gone once that one is, or anything that one was made from, at any depth.
    UserdataHolder* source = nullptr;
    // Ends once anything this holder was made from, at any depth, reads as gone, or once this holder
    // is finalised (its __gc, whatever the reason): the holders made from this one ask it instead of walking the line up to its
    // start, so a check costs the same however long the line. Made when the first holder is made from
    // one that has a source itself; the holders made from a holder without a source read it directly.
    boost::shared_ptr<zq::misc::CLife> lineage;
    // For an object that shared pointers own (a node of a settings tree): one more owner, released
    // by __gc, so the object lives for as long as the script can reach it, whoever else lets go.
    boost::shared_ptr<const void> sharedOwner;
    // For an object its owner may delete while the script holds it (a tracked object,
    // zq::misc::CTrackedObj): its life, which expires when the object is deleted.
    boost::weak_ptr<zq::misc::CLife> life;
    // When the holder was made: what it lets go of is reckoned born then (zq::misc::CFrameScope).
    uint64_t born = zq::misc::CCallScope::NewBirthSerial();

    // The holder ownership changes apply to.
    UserdataHolder* Owner()
    {
        UserdataHolder* holder = this;
        while (holder->origin)
            holder = holder->origin;
        return holder;
    }

    // The object was deleted by an explicit __gc call, or by its owner while the holder kept its
    // address (a tracked object), here or in the holder it was made from (a view's original, a
    // member's object), at any depth. Reads this holder and its source only.
    bool IsGone() const;
    // The same for this holder alone, leaving out what it was made from.
    bool IsGoneItself() const
    {
        // A view carries no life of its own: its original's stands for it (see IsGone).
        return !object || (tracked && life.expired());
    }
};

// Holders read by goneness checks and by calls counting themselves in them, since the program
// started: tests tell by it that a call costs the same whatever line of handles its handle came from.
inline uint64_t& HoldersRead()
{
    static uint64_t reads = 0;
    return reads;
}

// The holder of the value at index when it is a full userdata made by the binding; null otherwise.
UserdataHolder* ToHolder(lua_State* L, int index);

// The object of the class type held by the binding's userdata that a dotted path of the host's
// globals names (as CHost::PushGlobalByPath walks it), as that class: cast from the userdata's own
// class along the declared bases. Null when the path names nothing, no such userdata, an object that
// is gone or one of another class: the script chose what the global holds. The stack is left as it
// was. For programs that look into a running host's scripts from outside.
void* GlobalHeldObject(CHost& host, const char* path, const std::type_info& type);
template <typename T>
T* GlobalHeld(CHost& host, const char* path)
{
    return static_cast<T*>(GlobalHeldObject(host, path, typeid(T)));
}

// A new full userdata holding a cleared holder, left on the top of the stack without a metatable.
UserdataHolder* PushHolderUserdata(lua_State* L);

// The holder was made from source (a view's original, a member's or a tied result's object), its
// origin or container set already: it counts itself in source and in its origin until it is
// finalised, and reads as gone once source does.
void LinkHolder(UserdataHolder* holder, UserdataHolder* source);
// The holder's userdata (at index) is finalised: it lets go of the holder it depends on, ends its
// lineage (so every holder made from it, at any depth, reads as gone) and reads as gone from now on;
// the registry keeps it while calls or views still count themselves in it.
void UnlinkHolder(lua_State* L, UserdataHolder* holder, int index);
// A call or view let go of the holder: the registry lets go of it once nothing counts in it.
void ReleaseKeptHolder(lua_State* L, UserdataHolder* holder);

// Makes the userdata on the top of the stack keep the value at ownerIndex alive (through its
// environment table), for views and member references that point into another userdata's object.
void KeepOwnerAlive(lua_State* L, int ownerIndex);

// Makes the result on the top of the stack, a userdata that refers into the object at objectIndex
// (a reference to a part of it, or an iterator over it), keep that object's userdata alive and count
// as gone once that object is; a result that holds its own object (counted, shared-owned) is left
// as it is. A result made from an iterator is tied to the iterator's container rather than to the
// iterator, so that walking a container does not chain iterators together.
void TieToObject(lua_State* L, int objectIndex);

} // namespace mluabind
