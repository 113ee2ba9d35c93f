#pragma once

#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/ClassParams.h"
#include "engine/lua/binding/GenericConstant.h"
#include "engine/lua/binding/ParamTraits.h"

#include <lua.hpp>

#include <type_traits>
#include <typeinfo>

namespace mluabind {

// A named value copied at registration: a number (double, int, an enumeration) or a pointer to an
// object of a bound class. Later changes of the native variable do not reach Lua.
template <typename V>
class CCt : public GenericConstant {
    static constexpr bool kPointer =
        std::is_pointer<V>::value && IsBoundClass<std::remove_cv_t<std::remove_pointer_t<V>>>;
    static_assert(IsNumberType<V> || kPointer, "a constant is a number, an enumeration or a pointer to a bound class");

public:
    CCt(const char* name, V value) : GenericConstant(name), m_Value(value) {}

    // Always one value: nil stands in for an object of a class that was never bound (reported).
    void Push(lua_State* L) override
    {
        if constexpr (kPointer) {
            using Pointee = std::remove_pointer_t<V>;
            using Class = std::remove_cv_t<Pointee>;
            if (PushObjectByPtr(L, typeid(Class), const_cast<Class*>(m_Value), std::is_const<Pointee>::value) == 0)
                lua_pushnil(L);
        } else {
            lua_pushnumber(L, static_cast<lua_Number>(m_Value));
        }
    }

private:
    V m_Value;
};

// A constant for NamespaceDeclaration::AddConstant; the host destroys it.
template <typename V>
CCt<V>* MakeConstant(const char* name, V value)
{
    return NewTrackedBindingObject<CCt<V>>(name, value);
}

} // namespace mluabind
