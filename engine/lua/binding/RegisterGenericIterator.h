#pragma once

#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/CCl.h"
#include "engine/lua/binding/IteratorGetMethod.h"
#include "engine/misc/GenericIterator.h"

namespace mluabind {

template <typename Iterator>
struct GenericIteratorKind {
    static_assert(sizeof(Iterator) == 0, "a CGenericIterator or a CConstGenericIterator");
};
template <typename C>
struct GenericIteratorKind<zq::misc::CGenericIterator<C>> {
    static constexpr bool kConst = false;
};
template <typename C>
struct GenericIteratorKind<zq::misc::CConstGenericIterator<C>> {
    static constexpr bool kConst = true;
};

// The Lua class of an engine iterator over one list type ("...IteratorT", "Const...IteratorT"):
// scripts walk with IsEnd, Get and Next. A plain iterator has a const and a non-const "Get" (the
// non-const one wins on a non-const iterator); a const iterator only the const one.
template <typename Iterator>
CCl<Iterator>& RegisterGenericIterator(const char* luaName)
{
    CCl<Iterator>& cls = MakeCCl<Iterator>(luaName);
    cls.AddMethod("Get", NewBindingObject<IteratorGetMethod<Iterator, true>>());
    if constexpr (!GenericIteratorKind<Iterator>::kConst)
        cls.AddMethod("Get", NewBindingObject<IteratorGetMethod<Iterator, false>>());
    return cls.Method("Next", &Iterator::Next).Method("IsEnd", &Iterator::IsEnd);
}

} // namespace mluabind
