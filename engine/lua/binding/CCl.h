#pragma once

#include "engine/core/Log.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/ClassInheritanceConvertAdapter.h"
#include "engine/lua/binding/ConstructorRecord.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericMethodPolicy.h"
#include "engine/lua/binding/MethodClass.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <type_traits>
#include <typeinfo>

namespace mluabind {

// The class record of T and its builder. A registration is one chain:
//   MakeCCl<CWidget>("CWidget").Constructor<>().Base<CBase>().Method("Show", &CWidget::Show) ...
// and the record is then added to a namespace declaration. Every builder operation allocates in the
// open binding phase's arena and returns the builder.
template <typename T>
class CCl : public GenericClass {
public:
    explicit CCl(const char* luaName) : GenericClass(luaName, &CCl::GcCallback, typeid(T)) {}

    void DeleteObject(void* object) const override
    {
        if constexpr (std::is_destructible<T>::value)
            delete static_cast<T*>(object);
        else
            zq::diag::CLog::Instance().Print("lua", zq::diag::LogError, "%s cannot be deleted by Lua: left alive",
                                             GetFullName().c_str());
    }

    // __gc: deletes an owned object, as the type of the holder's own record (a class exported later
    // under the same Lua name shares this metatable but not this type). The holder is cleared, so a
    // script that calls __gc itself cannot make the collector delete the object again.
    static int GcCallback(lua_State* L)
    {
        UserdataHolder* holder = ToHolder(L, 1);
        if (!holder || !holder->owned || !holder->object || !holder->genericClass)
            return 0;
        void* object = holder->object;
        holder->object = nullptr;
        holder->owned = 0;
        holder->genericClass->DeleteObject(object);
        return 0;
    }

    // A member function of T or of a base (MC), or a free function whose first parameter points to
    // T or a base (GMC). The same name registered again is an overload.
    template <typename F, typename Policy = GenericMethodPolicy>
    CCl& Method(const char* name, F function, const Policy& policy = Policy())
    {
        AddMethod(name, MakeMethod(name, function, policy));
        return *this;
    }

    // The method object alone, for operators and other kinds that hand it to the record themselves.
    template <typename F, typename Policy = GenericMethodPolicy>
    static GenericMethod* MakeMethod(const char* name, F function, const Policy& policy = Policy())
    {
        if constexpr (std::is_member_function_pointer<F>::value)
            return NewBindingObject<MC<T, F>>(name, function, KeepPolicy(policy));
        else
            return NewBindingObject<GMC<T, F>>(name, function, KeepPolicy(policy));
    }

    // A declared base class B: objects convert to it, and its methods, members and constants are
    // reachable.
    template <typename B>
    CCl& Base()
    {
        static_assert(std::is_base_of<B, T>::value && !std::is_same<B, T>::value, "B is a base class of T");
        AddBase(NewBindingObject<ClassInheritanceConvertAdapter>(typeid(B), &UpCast<B>, &DownCast<B>));
        return *this;
    }

    // A constructor taking A...; a one-parameter constructor also builds temporaries for parameters
    // of T from values it accepts.
    template <typename... A, typename Policy = GenericMethodPolicy>
    CCl& Constructor(const Policy& policy = Policy())
    {
        return AddConstructorOf<A...>(policy, false);
    }
    // Never used to build temporaries.
    template <typename... A, typename Policy = GenericMethodPolicy>
    CCl& ExplicitConstructor(const Policy& policy = Policy())
    {
        return AddConstructorOf<A...>(policy, true);
    }

private:
    template <typename B>
    static void* UpCast(void* object)
    {
        return static_cast<B*>(static_cast<T*>(object));
    }

    // Checked: null when the object is not a T. Without run-time type information on B there is
    // no check to make, so no down-cast.
    template <typename B>
    static void* DownCast(void* object)
    {
        if constexpr (std::is_polymorphic<B>::value)
            return dynamic_cast<T*>(static_cast<B*>(object));
        else
            return nullptr;
    }

    template <typename... A>
    static void* Create(CHost*, lua_State* L, int first)
    {
        return ArgList<A...>::template Create<T>(L, first);
    }

    template <typename... A, typename Policy>
    CCl& AddConstructorOf(const Policy& policy, bool isExplicit)
    {
        static_assert(sizeof...(A) <= 9, "constructors take at most nine parameters");
        static_assert(std::is_constructible<T, A...>::value, "T has no such constructor");
        using Args = ArgList<A...>;
        AddConstructor(NewBindingObject<ConstructorRecord>(typeid(T), &Args::Match, &Args::Signature, &Create<A...>,
                                                           KeepPolicy(policy), isExplicit, Args::kCount));
        return *this;
    }
};

// A new class record for T named luaName (T's native name when empty); the host destroys it.
template <typename T>
CCl<T>& MakeCCl(const char* luaName)
{
    return *NewTrackedBindingObject<CCl<T>>(luaName);
}

} // namespace mluabind
