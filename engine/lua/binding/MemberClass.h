#pragma once

#include "engine/lua/binding/Dispatch.h"
#include "engine/lua/binding/GenericMember.h"
#include "engine/lua/binding/ParamTraits.h"
#include "engine/lua/binding/TemporariesScope.h"

#include <type_traits>
#include <typeinfo>

namespace mluabind {

// A data member of type M of T, declared in T or in its base B, read and assigned by name.
// Numbers and booleans are read as values; a member of a bound class is read by reference (the
// userdata keeps the object's userdata alive); a pointer member as the object it points to.
template <typename T, typename B, typename M>
class MbC : public GenericMember {
    using Value = std::remove_cv_t<M>;
    static_assert(std::is_base_of<B, T>::value, "the member belongs to the class or one of its bases");
    static_assert(!std::is_function<M>::value, "a data member, not a member function");
    // A text pointer would be left pointing into a Lua string or a rotating buffer.
    static_assert(!std::is_same<std::remove_cv_t<std::remove_pointer_t<Value>>, char>::value &&
                      !std::is_same<std::remove_cv_t<std::remove_pointer_t<Value>>, wchar_t>::value,
                  "text pointer members cannot be bound");

    static constexpr bool kClass = IsBoundClass<Value>;
    static constexpr bool kClassPointer =
        std::is_pointer<Value>::value && IsBoundClass<std::remove_cv_t<std::remove_pointer_t<Value>>>;
    // The parameter type a new value is matched and converted as.
    using Param = std::conditional_t<kClass, const Value&, Value>;

public:
    explicit MbC(M B::*location) : m_Location(location) {}

    int Get(lua_State* L, UserdataHolder* holder, int objectIndex) override
    {
        M& member = Member(holder);
        const bool isConst = holder->isConst != 0;
        if constexpr (kClass) {
            return PushMemberReference(L, typeid(Value), const_cast<Value*>(&member),
                                       isConst || std::is_const<M>::value, objectIndex);
        } else if constexpr (kClassPointer) {
            using Pointee = std::remove_pointer_t<Value>;
            using Class = std::remove_cv_t<Pointee>;
            (void)objectIndex;
            return PushObjectByPtr(L, typeid(Class), const_cast<Class*>(member),
                                   isConst || std::is_const<Pointee>::value);
        } else {
            (void)objectIndex;
            (void)isConst;
            return ResultTraits<const Value&>::Push(L, member);
        }
    }

    int Set(lua_State* L, UserdataHolder* holder, int valueIndex) override
    {
        CHost* host = CurrentHostForCall();
        if (!host)
            return 0;
        if constexpr (std::is_const<M>::value) {
            (void)L, (void)holder, (void)valueIndex;
            host->ReportError("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n");
        } else if constexpr (!std::is_copy_assignable<Value>::value) {
            (void)L, (void)holder, (void)valueIndex;
            host->ReportError("MemberClass::PerformNewIndexOperator: left value has no assign operator.\n");
        } else {
            if (ParamTraits<Param>::Match(L, valueIndex, 1) >= NoMatchCost) {
                host->ReportError("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
                return 0;
            }
            TemporariesScope scope(host);
            auto value = ParamTraits<Param>::Extract(L, valueIndex);
            if (ParamTraits<Param>::Valid(value))
                Member(holder) = ParamTraits<Param>::Pass(value);
        }
        return 0;
    }

private:
    M& Member(UserdataHolder* holder) const
    {
        return static_cast<B*>(static_cast<T*>(holder->object))->*m_Location;
    }

    M B::*m_Location;
};

} // namespace mluabind
