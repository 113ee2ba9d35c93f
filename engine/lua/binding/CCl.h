#pragma once

#include "engine/core/Log.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/ClassInheritanceConvertAdapter.h"
#include "engine/lua/binding/ConstantClass.h"
#include "engine/lua/binding/ConstructorRecord.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericMethodPolicy.h"
#include "engine/lua/binding/MemberClass.h"
#include "engine/lua/binding/MethodClass.h"
#include "engine/lua/binding/OperatorClass.h"
#include "engine/lua/binding/PropertyClass.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/misc/RefCountedObj.h"
#include "engine/misc/TrackedObj.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace mluabind {

// T's objects can name a shared pointer that owns them (boost::enable_shared_from_this).
template <typename T, typename = void>
struct HasSharedOwner : std::false_type {};
template <typename T>
struct HasSharedOwner<T, std::void_t<decltype(std::declval<const T&>().weak_from_this().lock())>>
    : std::is_convertible<decltype(std::declval<const T&>().weak_from_this().lock()), boost::shared_ptr<const void>> {};

// A class whose objects count their users themselves, but are no zq::misc::CRefCountedObj (an owner
// erases them once nothing uses them), specialises it before its class is built, as
//   template <> struct CountedUses<X> : std::true_type { static void Add(X*); static void Release(X*); };
// Its handles then hold one use each, as the handles of a counted class hold a reference. Such a
// class binds no constructor: its objects are its owner's to make and to erase.
template <typename T>
struct CountedUses : std::false_type {};

// How Lua deletes an object of T that it owns. A class whose object may have to outlive its Lua
// value (a writer that elements still write into) specialises it before its class is built.
template <typename T>
struct LuaOwnedDeleter {
    static void Delete(T* object) { delete object; }
};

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
        // A reference-counted object deletes itself when its last holder lets go; deleting it here
        // would leave its other holders with a freed object.
        if constexpr (kRefCounted)
            zq::diag::CLog::Instance().Print("lua", zq::diag::LogError,
                                             "%s is reference counted: Lua does not delete it, its holders do",
                                             GetFullName().c_str());
        else if constexpr (std::is_destructible<T>::value)
            LuaOwnedDeleter<T>::Delete(static_cast<T*>(object));
        else
            zq::diag::CLog::Instance().Print("lua", zq::diag::LogError, "%s cannot be deleted by Lua: left alive",
                                             GetFullName().c_str());
    }

    static constexpr bool kIntrusive = std::is_base_of<zq::misc::CRefCountedObj, T>::value;
    static constexpr bool kRefCounted = kIntrusive || CountedUses<T>::value;
    bool IsRefCounted() const override { return kRefCounted; }
    bool IsRetired(void* object) const override
    {
        if constexpr (kIntrusive)
            return static_cast<T*>(object)->IsRetired();
        else
            return false;
    }
    zq::misc::CCallScope::Action OwnedDeleter() const override
    {
        if constexpr (IsPointerToCounted<T>::value)
            return [](void* object) {
                T* pointer = static_cast<T*>(object);
                pointer->detach();
                delete pointer;
            };
        else if constexpr (!kRefCounted && std::is_destructible<T>::value)
            return [](void* object) { LuaOwnedDeleter<T>::Delete(static_cast<T*>(object)); };
        else
            return nullptr;
    }
    void ReleasePointee(void* object, uint64_t born) const override
    {
        if constexpr (IsPointerToCounted<T>::value) {
            if (const auto* pointee = static_cast<T*>(object)->get())
                zq::misc::ReleaseHeldSince(pointee, born);
        }
    }
    zq::misc::CCallScope::Action CountedReleaser() const override
    {
        if constexpr (kRefCounted && !kIntrusive)
            return [](void* object) { CountedUses<T>::Release(static_cast<T*>(object)); };
        else
            return nullptr;
    }
    void AddObjectRef(void* object) const override
    {
        if constexpr (kIntrusive)
            intrusive_ptr_add_ref(static_cast<T*>(object));
        else if constexpr (kRefCounted)
            CountedUses<T>::Add(static_cast<T*>(object));
    }
    void ReleaseObjectRef(void* object) const override
    {
        if constexpr (kIntrusive)
            intrusive_ptr_release(static_cast<T*>(object));
        else if constexpr (kRefCounted)
            CountedUses<T>::Release(static_cast<T*>(object));
    }

    static constexpr bool kSharedOwned = HasSharedOwner<T>::value;
    boost::shared_ptr<const void> SharedOwnerOf(void* object) const override
    {
        if constexpr (kSharedOwned)
            return static_cast<const T*>(object)->weak_from_this().lock();
        else
            return {};
    }

    boost::shared_ptr<const void> AdoptShared(void* object) const override
    {
        if constexpr (kSharedOwned)
            return boost::shared_ptr<T>(static_cast<T*>(object), [](T* owned) { LuaOwnedDeleter<T>::Delete(owned); });
        else
            return {};
    }

    bool HoldsItsObjects() const override { return kRefCounted || kSharedOwned; }

    static constexpr bool kTracked = std::is_base_of<zq::misc::CTrackedObj, T>::value;
    boost::weak_ptr<zq::misc::CLife> LifeOf(void* object) const override
    {
        if constexpr (kTracked)
            return static_cast<const T*>(object)->GetLife();
        else
            return {};
    }

    // __gc: lets go of what the holder holds, as the type of the holder's own record (a class
    // exported later under the same Lua name shares this metatable but not this type).
    static int GcCallback(lua_State* L)
    {
        GenericClass::LetGoOfHeldObject(L, ToHolder(L, 1));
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
        AddBase(NewBindingObject<ClassInheritanceConvertAdapter>(typeid(B), &BaseUpCast<B>, &BaseDownCast<B>));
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

    // A data member of T or of a base: M B::* (numbers, booleans, bound classes, pointers to them).
    template <typename M, typename B>
    CCl& Member(const char* name, M B::*location)
    {
        AddMember(name, NewBindingObject<MbC<T, B, M>>(location));
        return *this;
    }

    // A read-only property: a const member function without parameters, or a free function taking
    // a const pointer to the object.
    template <typename Getter>
    CCl& Property(const char* name, Getter getter)
    {
        AddMember(name, NewBindingObject<FPC<T, Getter, std::nullptr_t>>(getter, nullptr));
        return *this;
    }
    // With a setter: a member function taking the value, or a free function taking the object
    // pointer and the value.
    template <typename Getter, typename Setter>
    CCl& Property(const char* name, Getter getter, Setter setter)
    {
        AddMember(name, NewBindingObject<FPC<T, Getter, Setter>>(getter, setter));
        return *this;
    }

    // A class constant: readable through the class table and through every object.
    CCl& Constant(const char* name, int value)
    {
        AddStatic(name, NewTrackedBindingObject<CCt<double>>(name, static_cast<double>(value)));
        return *this;
    }

    // A native binary operator with operand types Left and Right, one of them SelfTypeTag or
    // ConstSelfTypeTag:
    //   .Operator<OperatorAdd, ConstSelfTypeTag, int>()      object + number
    //   .Operator<OperatorAdd, int, ConstSelfTypeTag>()      number + object
    //   .Operator<OperatorEq, ConstSelfTypeTag, ConstSelfTypeTag>()
    template <int Id, typename Left, typename Right>
    CCl& Operator()
    {
        AddOperator(Id, NewBindingObject<typename OperatorOf<T, Id, Left, Right>::Type>());
        return *this;
    }
    // An operator served by a function, like a method (for example __tostring, __unm, __call).
    template <typename F, typename Policy = GenericMethodPolicy>
    CCl& Operator(int id, F function, const Policy& policy = Policy())
    {
        if (const char* name = MetamethodName(id))
            AddOperator(id, MakeMethod(name, function, policy));
        return *this;
    }

    // Objects convert to B through Cast (an implicit conversion that is not a base class: it is
    // used where a B is expected and for method and member lookup, and never converts back).
    template <typename B, B* (*Cast)(T*)>
    CCl& UpCast()
    {
        AddBase(NewBindingObject<ClassUpCastConvertAdapter>(typeid(B), &ConvertWith<B, Cast>));
        return *this;
    }

private:
    template <typename B, B* (*Cast)(T*)>
    static void* ConvertWith(void* object)
    {
        return object ? Cast(static_cast<T*>(object)) : nullptr;
    }

    template <typename B>
    static void* BaseUpCast(void* object)
    {
        return static_cast<B*>(static_cast<T*>(object));
    }

    // Checked: null when the object is not a T. Without run-time type information on B there is
    // no check to make, so no down-cast.
    template <typename B>
    static void* BaseDownCast(void* object)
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
