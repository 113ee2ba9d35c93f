/*
 * Exposes a C++ getter and optional setter as one Lua property of class T. PropertyAccessor gives
 * member-function accessors and free functions taking the object first a common Call, plus their
 * constness, arity and object type. FPC checks these at compile time and implements the
 * GenericMember read and write hooks. Get pushes the getter's value and, for a value referring
 * into the object, ties it to that object. Set reports an error through the current host when
 * there is no setter, the object is const or the value does not convert; otherwise it extracts the
 * value within a temporaries scope and calls the setter.
 */
#pragma once

#include "engine/lua/binding/Describe.h"
#include "engine/lua/binding/Dispatch.h"
#include "engine/lua/binding/FunctionTraits.h"
#include "engine/lua/binding/GenericMember.h"
#include "engine/lua/binding/ParamTraits.h"
#include "engine/lua/binding/TemporariesScope.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace mluabind {

// A getter or setter of a property: a member function of the class (or a base), or a free function
// whose first parameter points to the object.
template <typename F, bool Member = std::is_member_function_pointer<F>::value>
struct PropertyAccessor {
    using Traits = FunctionTraits<F>;
    using Result = typename Traits::Result;
    using Object = std::conditional_t<Traits::kConst, const typename Traits::Class, typename Traits::Class>;
    static constexpr bool kConst = Traits::kConst;
    static constexpr int kArity = Traits::kArity;
    template <typename... A>
    static decltype(auto) Call(F function, Object* object, A&&... args)
    {
        // A member accessor is called through the member pointer on the object.
        return (object->*function)(std::forward<A>(args)...);
    }
};

// A free function accessor takes its object type from its first parameter and receives the object
// as that first argument.
template <typename F>
struct PropertyAccessor<F, false> {
    using Traits = ObjectFirstTraits<F>;
    using Result = typename Traits::Result;
    using Object = typename Traits::Object;
    static constexpr bool kConst = Traits::kConst;
    static constexpr int kArity = Traits::kArity;
    template <typename... A>
    static decltype(auto) Call(F function, Object* object, A&&... args)
    {
        return function(object, std::forward<A>(args)...);
    }
};

// The one value parameter of a setter.
template <typename... A>
struct SetterValue {
    using Type = int;
};
// Only a single parameter is taken as the value; any other count yields int so the alias still
// forms, and the arity assertion in Set then rejects that setter.
template <typename A>
struct SetterValue<A> {
    using Type = A;
};

// A property of T: a getter and an optional setter (Setter = std::nullptr_t: read-only). Getters
// are const, so that const objects read them too.
template <typename T, typename Getter, typename Setter>
class FPC : public GenericMember {
    using GetterAccess = PropertyAccessor<Getter>;
    static_assert(GetterAccess::kArity == 0, "a getter takes no value");
    static_assert(GetterAccess::kConst, "a getter must not change the object");
    static_assert(!std::is_void<typename GetterAccess::Result>::value, "a getter returns the value");
    // Get and Set convert the stored object to T* and then to the accessor's object type, which is
    // valid only when that type is T or one of its bases.
    static_assert(std::is_base_of<std::remove_cv_t<typename GetterAccess::Object>, T>::value,
                  "the getter belongs to the class or one of its bases");

public:
    FPC(Getter getter, Setter setter) : m_Getter(getter), m_Setter(setter) {}

    int Get(lua_State* L, UserdataHolder* holder, int objectIndex) override
    {
        using Object = typename GetterAccess::Object;
        using Result = typename GetterAccess::Result;
        // Going through T* first lets the conversion to a base apply that base's offset within T.
        auto* object = static_cast<Object*>(static_cast<T*>(holder->object));
        const int results = ResultTraits<Result>::Push(L, GetterAccess::Call(m_Getter, object));
        // A value that refers into the object keeps it alive, as a method's does.
        if constexpr (kResultRefersToObject<Result>) {
            // The tie is made only when exactly one value was pushed; objectIndex is where the
            // object's userdata sits on the stack.
            if (results == 1)
                TieToObject(L, objectIndex);
        } else {
            (void)objectIndex;
        }
        return results;
    }

    int Set(lua_State* L, UserdataHolder* holder, int valueIndex) override
    {
        // With no current host there is nowhere to report errors, so the assignment is dropped and
        // nothing is pushed.
        CHost* host = CurrentHostForCall();
        if (!host)
            return 0;
        if constexpr (std::is_null_pointer<Setter>::value) {
            (void)L, (void)holder, (void)valueIndex;
            host->ReportError("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n");
        } else {
            using SetterAccess = PropertyAccessor<Setter>;
            static_assert(SetterAccess::kArity == 1, "a setter takes one value");
            static_assert(std::is_base_of<std::remove_cv_t<typename SetterAccess::Object>, T>::value,
                          "the setter belongs to the class or one of its bases");
            using Value = typename SetterAccess::Traits::template Apply<SetterValue>::Type;
            // A userdata marked const refuses assignment even when a setter exists.
            if (holder->isConst) {
                host->ReportError(
                    "FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n");
            } else if (ParamTraits<Value>::Match(L, valueIndex, 1) < NoMatchCost) {
                // Temporaries made by Extract stay alive through the setter call and are freed
                // when this block ends.
                TemporariesScope scope(host);
                auto value = ParamTraits<Value>::Extract(L, valueIndex);
                // A value that fails Valid is dropped without calling the setter and without an
                // error.
                if (ParamTraits<Value>::Valid(value)) {
                    auto* object = static_cast<typename SetterAccess::Object*>(static_cast<T*>(holder->object));
                    SetterAccess::Call(m_Setter, object, ParamTraits<Value>::Pass(value));
                }
            } else {
                // The error lists the Lua values given, so the script author sees what failed to
                // convert.
                const std::string arguments = DescribeLuaArguments(L, valueIndex);
                host->ReportError("FreePropertyClass::PerformNewIndexOperator: can't convert params to call "
                                  "setter.\nParameters are:\n%s",
                                  arguments.c_str());
            }
        }
        // An assignment leaves no results on the Lua stack.
        return 0;
    }

private:
    Getter m_Getter;
    Setter m_Setter;
};

} // namespace mluabind
