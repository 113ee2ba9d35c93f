#pragma once

#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/FunctionTraits.h"
#include "engine/lua/binding/GenericMethod.h"

#include <type_traits>
#include <utility>

namespace mluabind {

// A member function F of T (or of a base of T) bound as a method. The Lua arguments are exactly
// its parameters; the object comes from the method closure.
template <typename T, typename F>
class MC : public GenericMethod {
    using Traits = FunctionTraits<F>;
    using Args = typename Traits::template Apply<ArgList>;
    using Class = typename Traits::Class;
    static_assert(std::is_base_of<Class, T>::value, "the member function belongs to the class or one of its bases");
    static_assert(Args::kCount <= 9, "methods take at most nine parameters");

public:
    MC(const char* name, F function, GenericMethodPolicy* policy)
        : GenericMethod(name, Traits::kConst, &Args::Match, &Args::Signature, policy), m_Function(function)
    {
        SetTiesResult(kResultRefersToObject<typename Traits::Result>);
    }

    int Perform(CHost*, lua_State* L, UserdataHolder* holder) override
    {
        using Object = std::conditional_t<Traits::kConst, const Class, Class>;
        Object* object = static_cast<Class*>(static_cast<T*>(holder->object));
        F function = m_Function;
        return Args::template Invoke<typename Traits::Result>(L, 1, [object, function](auto&&... args) -> decltype(auto) {
            return (object->*function)(std::forward<decltype(args)>(args)...);
        });
    }

private:
    F m_Function;
};

// A free function F whose first parameter points to the object (const for a const method),
// called like a method.
template <typename T, typename F>
class GMC : public GenericMethod {
    using Traits = ObjectFirstTraits<F>;
    using Args = typename Traits::template Apply<ArgList>;
    using Object = typename Traits::Object;
    static_assert(std::is_base_of<std::remove_cv_t<Object>, T>::value,
                  "the first parameter points to the class or one of its bases");
    static_assert(Args::kCount <= 7, "object-first functions take at most seven further parameters");

public:
    GMC(const char* name, F function, GenericMethodPolicy* policy)
        : GenericMethod(name, Traits::kConst, &Args::Match, &Args::Signature, policy), m_Function(function)
    {
        SetTiesResult(kResultRefersToObject<typename Traits::Result>);
    }

    int Perform(CHost*, lua_State* L, UserdataHolder* holder) override
    {
        Object* object = static_cast<std::remove_cv_t<Object>*>(static_cast<T*>(holder->object));
        F function = m_Function;
        return Args::template Invoke<typename Traits::Result>(L, 1, [object, function](auto&&... args) -> decltype(auto) {
            return function(object, std::forward<decltype(args)>(args)...);
        });
    }

private:
    F m_Function;
};

} // namespace mluabind
