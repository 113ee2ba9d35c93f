#pragma once

#include "engine/lua/binding/AdoptPolicy.h"
#include "engine/lua/binding/CCl.h"
#include "engine/misc/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>

#include <type_traits>

namespace mluabind {

// The pointer takes a T over from the script value passed in. Only a userdata of a counted class
// gives anything up: a PtrT of a derived class converted to T keeps its ownership of itself, or
// nothing would ever delete it (nor release the reference it holds).
class PtrTAdoptPolicy : public AdoptPolicy {
public:
    PtrTAdoptPolicy() : AdoptPolicy(1) {}
    PtrTAdoptPolicy(const PtrTAdoptPolicy& other) = default;

    void Before(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int first) override
    {
        UserdataHolder* argument = lua_gettop(L) >= first ? ToHolder(L, first) : nullptr;
        if (argument && argument->Owner()->genericClass && argument->Owner()->genericClass->IsRefCounted())
            AdoptPolicy::Before(host, L, holder, isConst, first);
    }
};

// The operations of the smart-pointer class of T.
template <typename T>
struct PtrTOperations {
    using Ptr = boost::intrusive_ptr<T>;
    static T* Held(Ptr* pointer) { return pointer->get(); }
    static T* Get(const Ptr* pointer) { return pointer->get(); }
    static void Swap(Ptr* pointer, Ptr& other) { pointer->swap(other); }
};

// The Lua class of boost::intrusive_ptr<T> (by convention T's Lua name with "PtrT" behind):
// converts to T (so T's methods are called on it directly), is built from a T or nil, and has
// "get" and "swap". Every Lua value of it holds one reference; so does every userdata of T.
template <typename T>
CCl<boost::intrusive_ptr<T>>& RegisterPtrTClass(const char* luaName)
{
    static_assert(std::is_base_of<zq::misc::CRefCountedObj, T>::value, "T is a reference-counted class");
    using Operations = PtrTOperations<T>;
    return MakeCCl<boost::intrusive_ptr<T>>(luaName)
        .template UpCast<T, &Operations::Held>()
        .template Constructor<T*>(PtrTAdoptPolicy())
        .Method("get", &Operations::Get)
        .Method("swap", &Operations::Swap);
}

} // namespace mluabind
