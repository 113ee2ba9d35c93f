#pragma once

#include "engine/lua/binding/CallTypes.h"
#include "engine/lua/binding/ClassParams.h"
#include "engine/lua/binding/Describe.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/NumberConvert.h"
#include "engine/lua/binding/ObjectHold.h"
#include "engine/lua/binding/SmallString.h"
#include "engine/lua/binding/TextConvertTemp.h"
#include "engine/lua/binding/TypeName.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/misc/EnumRange.h"
#include "engine/misc/RefCountedObj.h"

#include <lua.hpp>

#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace mluabind {

// How one native parameter type meets a Lua value:
//   Match(L, index, allowImplicit) -> cost (1, 2, 3 or NoMatchCost);
//   Extract(L, index) -> Storage, called only after Match accepted the value;
//   Valid(storage) -> false when a conversion failed (reported) and the call must not happen;
//   Pass(storage) -> the argument handed to the native function;
//   AppendTypeText(out, host) -> the type's text in signatures;
//   kMakesTemporaries -> false when Extract never queues a temporary in the host (a type that does
//   not say so is taken to make them).
// ResultTraits<R>::Push(L, value) pushes a native result and returns the values pushed.
// Types without a rule do not compile.

template <typename T>
struct ArithmeticText {
    static const char* Get()
    {
        if constexpr (std::is_same<T, int>::value)
            return "int";
        else if constexpr (std::is_same<T, unsigned>::value)
            return "unsigned";
        else if constexpr (std::is_same<T, short>::value)
            return "short";
        else if constexpr (std::is_same<T, unsigned short>::value)
            return "unsigned short";
        else if constexpr (std::is_same<T, long>::value)
            return "long";
        else if constexpr (std::is_same<T, unsigned long>::value)
            return "unsigned long";
        else if constexpr (std::is_same<T, long long>::value)
            return "long long";
        else if constexpr (std::is_same<T, unsigned long long>::value)
            return "unsigned long long";
        else if constexpr (std::is_same<T, signed char>::value)
            return "signed char";
        else if constexpr (std::is_same<T, unsigned char>::value)
            return "unsigned char";
        else if constexpr (std::is_same<T, float>::value)
            return "float";
        else if constexpr (std::is_same<T, double>::value)
            return "double";
        else
            return "long double";
    }
};

template <typename T>
constexpr bool IsNumberType = (std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
                               !std::is_same<T, char>::value && !std::is_same<T, wchar_t>::value) ||
                              std::is_enum<T>::value;

template <typename P, typename Enable = void>
struct ParamTraits {
    static_assert(sizeof(P) == 0, "this parameter type has no Lua conversion");
};

// An rvalue reference would move out of an object that a Lua value still holds.
template <typename P>
struct ParamTraits<P&&, void> {
    static_assert(sizeof(P) == 0, "rvalue reference parameters cannot be bound");
};

// Numbers, also as const references.
template <typename P>
struct ParamTraits<P, std::enable_if_t<IsNumberType<std::remove_cv_t<std::remove_reference_t<P>>> &&
                                       !std::is_enum<std::remove_cv_t<std::remove_reference_t<P>>>::value &&
                                       (!std::is_reference<P>::value ||
                                        std::is_const<std::remove_reference_t<P>>::value)>> {
    using Value = std::remove_cv_t<std::remove_reference_t<P>>;
    using Storage = Value;
    static constexpr bool kMakesTemporaries = false;
    static int Match(lua_State* L, int index, int)
    {
        const int type = lua_type(L, index);
        return type == LUA_TNUMBER ? 1 : type == LUA_TBOOLEAN ? 2 : NoMatchCost;
    }
    static Storage Extract(lua_State* L, int index)
    {
        // Only a number gives a value other than 0 here (the match refused strings).
        const lua_Number number = lua_tonumber(L, index);
        if (number != 0 || lua_type(L, index) == LUA_TNUMBER)
            return NumberTo<Value>(number);
        if (lua_type(L, index) == LUA_TBOOLEAN)
            return static_cast<Value>(lua_toboolean(L, index) ? 1 : 0);
        return static_cast<Value>(0);
    }
    static bool Valid(const Storage&) { return true; }
    static const Value& Pass(const Storage& value) { return value; }
    static void AppendTypeText(SmallString& out, CHost*) { out += ArithmeticText<Value>::Get(); }
};

// An enumeration takes only the numbers it declares (zq::misc::EnumRange, found beside it as
// EnumRangeOf): any other number would load a value the enumeration does not have.
template <typename E, typename = void>
struct DeclaresEnumRange : std::false_type {};
template <typename E>
struct DeclaresEnumRange<E, std::void_t<decltype(EnumRangeOf(std::declval<E>()))>> : std::true_type {};

template <typename P>
struct ParamTraits<P, std::enable_if_t<std::is_enum<std::remove_cv_t<std::remove_reference_t<P>>>::value &&
                                       (!std::is_reference<P>::value ||
                                        std::is_const<std::remove_reference_t<P>>::value)>> {
    using Value = std::remove_cv_t<std::remove_reference_t<P>>;
    static_assert(DeclaresEnumRange<Value>::value,
                  "an enumeration passed from Lua declares its values: EnumRangeOf (engine/misc/EnumRange.h)");
    static constexpr zq::misc::EnumRange kRange = EnumRangeOf(Value());
    struct Storage {
        Value value{};
        bool valid = false;
    };
    static constexpr bool kMakesTemporaries = false;
    static int Match(lua_State* L, int index, int)
    {
        const int type = lua_type(L, index);
        return type == LUA_TNUMBER ? 1 : type == LUA_TBOOLEAN ? 2 : NoMatchCost;
    }
    static Storage Extract(lua_State* L, int index)
    {
        const bool isBoolean = lua_type(L, index) == LUA_TBOOLEAN;
        const lua_Number number = isBoolean ? (lua_toboolean(L, index) ? 1 : 0) : lua_tonumber(L, index);
        Storage storage;
        // NaN names no enumerator either.
        if (number == number && kRange.Contains(SaturateToInt64(number))) {
            storage.value = static_cast<Value>(SaturateToInt64(number));
            storage.valid = true;
        } else {
            ReportEnumOutOfRange(L, index, typeid(Value), kRange.flags);
        }
        return storage;
    }
    static bool Valid(const Storage& storage) { return storage.valid; }
    static const Value& Pass(const Storage& storage) { return storage.value; }
    static void AppendTypeText(SmallString& out, CHost*) { out.Append(NativeTypeName(typeid(Value))); }
};

template <typename P>
struct ParamTraits<P, std::enable_if_t<std::is_same<std::remove_cv_t<std::remove_reference_t<P>>, bool>::value &&
                                       (!std::is_reference<P>::value ||
                                        std::is_const<std::remove_reference_t<P>>::value)>> {
    using Storage = bool;
    static constexpr bool kMakesTemporaries = false;
    static int Match(lua_State* L, int index, int)
    {
        const int type = lua_type(L, index);
        return type == LUA_TBOOLEAN ? 1 : type == LUA_TNUMBER ? 2 : NoMatchCost;
    }
    static Storage Extract(lua_State* L, int index)
    {
        const int type = lua_type(L, index);
        if (type == LUA_TBOOLEAN)
            return lua_toboolean(L, index) != 0;
        // The integer part decides: 0.5 is false.
        if (type == LUA_TNUMBER)
            return std::trunc(lua_tonumber(L, index)) != 0;
        return false;
    }
    static bool Valid(const Storage&) { return true; }
    static bool Pass(const Storage& value) { return value; }
    static void AppendTypeText(SmallString& out, CHost*) { out += "bool"; }
};

template <typename P>
struct ParamTraits<P, std::enable_if_t<(std::is_same<std::remove_cv_t<std::remove_reference_t<P>>, char>::value ||
                                        std::is_same<std::remove_cv_t<std::remove_reference_t<P>>, wchar_t>::value) &&
                                       (!std::is_reference<P>::value ||
                                        std::is_const<std::remove_reference_t<P>>::value)>> {
    using Value = std::remove_cv_t<std::remove_reference_t<P>>;
    using Storage = Value;
    static constexpr bool kMakesTemporaries = false;
    static int Match(lua_State* L, int index, int)
    {
        return lua_type(L, index) == LUA_TSTRING && lua_objlen(L, index) == 1 ? 1 : NoMatchCost;
    }
    static Storage Extract(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TSTRING || lua_objlen(L, index) != 1)
            return Value(0);
        const char byte = lua_tostring(L, index)[0];
        if constexpr (std::is_same<Value, char>::value) {
            return byte;
        } else {
            const char text[2] = {byte, '\0'};
            return ToWideTemp(text)[0];
        }
    }
    static bool Valid(const Storage&) { return true; }
    static Value Pass(const Storage& value) { return value; }
    static void AppendTypeText(SmallString& out, CHost*)
    {
        out += std::is_same<Value, char>::value ? "char" : "wchar_t";
    }
};

template <typename P>
struct ParamTraits<P, std::enable_if_t<std::is_same<std::remove_cv_t<P>, const char*>::value>> {
    using Storage = const char*;
    static constexpr bool kMakesTemporaries = false;
    static int Match(lua_State* L, int index, int)
    {
        const int type = lua_type(L, index);
        return type == LUA_TSTRING || type == LUA_TNIL ? 1 : NoMatchCost;
    }
    // Valid while the value stays on the stack. A text holding a NUL is refused.
    static Storage Extract(lua_State* L, int index) { return ExtractTextParam(L, index); }
    static bool Valid(const Storage& value) { return value != kRefusedText; }
    static const char* Pass(const Storage& value) { return value; }
    static void AppendTypeText(SmallString& out, CHost*) { out += "const char*"; }
};

template <typename P>
struct ParamTraits<P, std::enable_if_t<std::is_same<std::remove_cv_t<P>, const wchar_t*>::value>> {
    using Storage = const wchar_t*;
    static constexpr bool kMakesTemporaries = false;
    static int Match(lua_State* L, int index, int)
    {
        const int type = lua_type(L, index);
        return type == LUA_TSTRING || type == LUA_TNIL ? 2 : NoMatchCost;
    }
    // One of the rotating buffers: valid for the call. A text too long for it, or holding a NUL, is
    // refused.
    static Storage Extract(lua_State* L, int index) { return ExtractWideTextParam(L, index); }
    static bool Valid(const Storage& value) { return value != kRefusedWideText; }
    static const wchar_t* Pass(const Storage& value) { return value; }
    static void AppendTypeText(SmallString& out, CHost*) { out += "const wchar_t*"; }
};

// The end of a temporary built for a call. A reference-counted one holds a counted reference from
// its making (ExtractClass) and lets it go here: whatever took a reference during the call (a
// pointer made from it, a list it was inserted into) keeps it, and nothing deletes it under them.
// Classes whose objects only their manager may delete (timers) never have temporaries to free.
template <typename T>
void DisposeTemporary(void* object)
{
    if constexpr (std::is_base_of<zq::misc::CRefCountedObj, T>::value)
        intrusive_ptr_release(static_cast<T*>(object));
    else if constexpr (std::is_destructible<T>::value)
        delete static_cast<T*>(object);
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// An optional is not a class of its own to scripts: its value is (see its result rule).
template <typename T>
constexpr bool IsBoundClass = std::is_class<T>::value && !IsOptional<T>::value;

template <typename T>
struct IsPointerToCounted : std::false_type {};
template <typename U>
struct IsPointerToCounted<boost::intrusive_ptr<U>> : std::is_base_of<zq::misc::CRefCountedObj, U> {};

// A counted pointer (a ...PtrT) taken by const reference: the parameter rule below gives the call a
// copy of its own rather than a reference into the script's pointer.
template <typename P>
constexpr bool IsPointerByConstReference =
    std::is_reference<P>::value && std::is_const<std::remove_reference_t<P>>::value &&
    IsPointerToCounted<std::remove_cv_t<std::remove_reference_t<P>>>::value;

// Bound classes by value, reference and pointer.
template <typename P>
struct ParamTraits<P, std::enable_if_t<IsBoundClass<std::remove_cv_t<std::remove_reference_t<P>>> &&
                                       !IsPointerByConstReference<P>>> {
    using Class = std::remove_cv_t<std::remove_reference_t<P>>;
    // Only a const reference (or a const value) admits const objects.
    static constexpr bool kConst = std::is_reference<P>::value && std::is_const<std::remove_reference_t<P>>::value;
    using Storage = Class*;
    // A value the class can be built from becomes a temporary object.
    static constexpr bool kMakesTemporaries = true;
    static int Match(lua_State* L, int index, int allowImplicit)
    {
        return MatchClass(L, index, typeid(Class), !kConst, allowImplicit);
    }
    static Storage Extract(lua_State* L, int index)
    {
        return static_cast<Class*>(ExtractClass(L, index, typeid(Class), !kConst, &DisposeTemporary<Class>));
    }
    static bool Valid(const Storage& value) { return value != nullptr; }
    static P Pass(const Storage& value) { return static_cast<P>(*value); }
    static void AppendTypeText(SmallString& out, CHost* host)
    {
        out.Append(TypeText(host, typeid(Class), kConst));
        if (std::is_reference<P>::value)
            out += "&";
    }
};

// A counted pointer by const reference is the call's own copy, taken when the arguments are
// converted: a reference into the script's pointer would follow what a handler running under the call
// does to it (a swap, a new object put in), and the native code reading its parameter after that
// handler (a modal window's result, read once its loop is over) would find another object, or none.
template <typename P>
struct ParamTraits<P, std::enable_if_t<IsPointerByConstReference<P>>> {
    using Class = std::remove_cv_t<std::remove_reference_t<P>>;
    struct Storage {
        Class pointer;
        bool valid = false;
    };
    // A value the pointer can be built from (the object itself) becomes a temporary pointer.
    static constexpr bool kMakesTemporaries = true;
    static int Match(lua_State* L, int index, int allowImplicit)
    {
        return MatchClass(L, index, typeid(Class), false, allowImplicit);
    }
    static Storage Extract(lua_State* L, int index)
    {
        const Class* pointer =
            static_cast<const Class*>(ExtractClass(L, index, typeid(Class), false, &DisposeTemporary<Class>));
        return pointer ? Storage{*pointer, true} : Storage{};
    }
    static bool Valid(const Storage& value) { return value.valid; }
    static const Class& Pass(const Storage& value) { return value.pointer; }
    static void AppendTypeText(SmallString& out, CHost* host)
    {
        out.Append(TypeText(host, typeid(Class), true));
        out += "&";
    }
};

template <typename P>
struct ParamTraits<P, std::enable_if_t<std::is_pointer<std::remove_cv_t<P>>::value &&
                                       IsBoundClass<std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<P>>>>>> {
    using Pointee = std::remove_pointer_t<std::remove_cv_t<P>>;
    using Class = std::remove_cv_t<Pointee>;
    static constexpr bool kConst = std::is_const<Pointee>::value;
    using Storage = Class*;
    // A value the class can be built from becomes a temporary object.
    static constexpr bool kMakesTemporaries = true;
    static int Match(lua_State* L, int index, int allowImplicit)
    {
        if (lua_type(L, index) == LUA_TNIL)
            return 2;
        return MatchClass(L, index, typeid(Class), !kConst, allowImplicit);
    }
    static Storage Extract(lua_State* L, int index)
    {
        if (lua_type(L, index) == LUA_TNIL)
            return nullptr;
        return static_cast<Class*>(ExtractClass(L, index, typeid(Class), !kConst, &DisposeTemporary<Class>, true));
    }
    static bool Valid(const Storage&) { return true; }
    static Pointee* Pass(const Storage& value) { return value; }
    static void AppendTypeText(SmallString& out, CHost* host)
    {
        out.Append(TypeText(host, typeid(Class), kConst));
        out += "*";
    }
};

// Pushing native values: ResultTraits<R>::Push(L, value) pushes the value and returns the values
// pushed. Pushing allocates Lua memory, and an allocation may run a step of the collector whose
// finalisers run scripts: they may change or free what the value refers to (a text inside an object,
// the object a pointer points at, the element of a list a reference names). So each rule first takes
// its value out of the engine's memory (Take: a copy, or the hold of the object, see ObjectHold), and
// then pushes what it took (PushTaken); a call's arguments are all taken before the first is pushed.
template <typename R, typename Enable = void>
struct ResultTraits {
    static_assert(sizeof(R) == 0, "this result type has no Lua conversion");
};

template <>
struct ResultTraits<void> {
    static constexpr bool kPushes = false;
};

// Every rule pushes a value as what it takes of it.
template <typename Rule>
struct PushedAsTaken {
    template <typename V>
    static int Push(lua_State* L, V&& value)
    {
        auto taken = Rule::Take(std::forward<V>(value));
        return Rule::PushTaken(L, taken);
    }
};

// The rule of a value that is its own copy: Take keeps it as it is.
template <typename Value, typename Rule>
struct CopiedResult : PushedAsTaken<Rule> {
    using Taken = Value;
    static Taken Take(Value value) { return value; }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<IsNumberType<std::remove_cv_t<std::remove_reference_t<R>>>>>
    : CopiedResult<std::remove_cv_t<std::remove_reference_t<R>>, ResultTraits<R>> {
    static int PushTaken(lua_State* L, std::remove_cv_t<std::remove_reference_t<R>> value)
    {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same<std::remove_cv_t<std::remove_reference_t<R>>, bool>::value>>
    : CopiedResult<bool, ResultTraits<R>> {
    static int PushTaken(lua_State* L, bool value)
    {
        lua_pushboolean(L, value ? 1 : 0);
        return 1;
    }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same<std::remove_cv_t<std::remove_reference_t<R>>, char>::value>>
    : CopiedResult<char, ResultTraits<R>> {
    // The zero character gives the empty string.
    static int PushTaken(lua_State* L, char value)
    {
        lua_pushlstring(L, &value, value ? 1 : 0);
        return 1;
    }
};

// A text taken from the engine: a copy, or none for a null pointer (nil).
struct TakenText {
    bool null = true;
    std::string text;
};
inline int PushTakenText(lua_State* L, const TakenText& taken)
{
    if (taken.null)
        lua_pushnil(L);
    else
        lua_pushlstring(L, taken.text.data(), taken.text.size());
    return 1;
}

// A text's rule: Take copies it (a wide text converted), since the text may be an object's own.
template <typename Rule>
struct TextResult : PushedAsTaken<Rule> {
    using Taken = TakenText;
    static int PushTaken(lua_State* L, const TakenText& taken) { return PushTakenText(L, taken); }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same<std::remove_cv_t<std::remove_reference_t<R>>, wchar_t>::value>>
    : TextResult<ResultTraits<R>> {
    static TakenText Take(wchar_t value)
    {
        const wchar_t text[2] = {value, L'\0'};
        return TakenText{false, ToNarrowTemp(text)};
    }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same<std::remove_cv_t<R>, const char*>::value ||
                                        std::is_same<std::remove_cv_t<R>, char*>::value>>
    : TextResult<ResultTraits<R>> {
    static TakenText Take(const char* value) { return value ? TakenText{false, value} : TakenText{}; }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_same<std::remove_cv_t<R>, const wchar_t*>::value ||
                                        std::is_same<std::remove_cv_t<R>, wchar_t*>::value>>
    : TextResult<ResultTraits<R>> {
    static TakenText Take(const wchar_t* value) { return value ? TakenText{false, ToNarrowTemp(value)} : TakenText{}; }
};

// CreateCustomLuaVariable<ByVal>: a new userdata that owns a copy, made before the userdata is.
template <typename T>
ObjectHold TakeByValue(T&& value)
{
    using Class = std::remove_cv_t<std::remove_reference_t<T>>;
    static_assert(std::is_copy_constructible<Class>::value || std::is_move_constructible<Class>::value,
                  "a class returned by value must be copyable");
    GenericClass* cls = FindClassForPush(typeid(Class), true);
    if (!cls)
        return ObjectHold();
    // A pointer to an object let go of while a call runs is an empty one: the object is gone to
    // scripts, although it is deleted only later.
    if constexpr (IsPointerToCounted<Class>::value) {
        if (value && value->IsRetired())
            return ObjectHold(cls, new Class(), ObjectHold::kOwn);
    }
    return ObjectHold(cls, new Class(std::forward<T>(value)), ObjectHold::kOwn);
}

// The rule of an object: Take holds it, PushTaken gives it its userdata.
template <typename Rule>
struct HeldResult : PushedAsTaken<Rule> {
    using Taken = ObjectHold;
    static int PushTaken(lua_State* L, ObjectHold& taken) { return taken.Push(L); }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<!std::is_reference<R>::value && IsBoundClass<std::remove_cv_t<R>>>>
    : HeldResult<ResultTraits<R>> {
    template <typename V>
    static ObjectHold Take(V&& value)
    {
        return TakeByValue(std::forward<V>(value));
    }
};

// A value that may be missing: nil, or the value as its own rule pushes it (a copy the script
// owns, for a bound class). Used for elements of a container, which a pointer into the container
// would not outlive.
template <typename R>
struct ResultTraits<R, std::enable_if_t<IsOptional<std::remove_cv_t<std::remove_reference_t<R>>>::value>>
    : PushedAsTaken<ResultTraits<R>> {
    using Value = typename std::remove_cv_t<std::remove_reference_t<R>>::value_type;
    using Taken = std::optional<typename ResultTraits<Value>::Taken>;
    template <typename V>
    static Taken Take(V&& value)
    {
        if (!value)
            return std::nullopt;
        return Taken(ResultTraits<Value>::Take(*std::forward<V>(value)));
    }
    static int PushTaken(lua_State* L, Taken& taken)
    {
        if (!taken) {
            lua_pushnil(L);
            return 1;
        }
        return ResultTraits<Value>::PushTaken(L, *taken);
    }
};

// CreateCustomLuaVariable<ByPtr>: references and pointers refer to the engine's object.
template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_reference<R>::value &&
                                        IsBoundClass<std::remove_cv_t<std::remove_reference_t<R>>>>>
    : HeldResult<ResultTraits<R>> {
    using Class = std::remove_cv_t<std::remove_reference_t<R>>;
    static ObjectHold Take(R value)
    {
        return TakeObjectByPtr(typeid(Class), const_cast<Class*>(&value), std::is_const<std::remove_reference_t<R>>::value);
    }
};

template <typename R>
struct ResultTraits<R, std::enable_if_t<std::is_pointer<std::remove_cv_t<R>>::value &&
                                        IsBoundClass<std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<R>>>>>>
    : HeldResult<ResultTraits<R>> {
    using Pointee = std::remove_pointer_t<std::remove_cv_t<R>>;
    using Class = std::remove_cv_t<Pointee>;
    static ObjectHold Take(Pointee* value)
    {
        return TakeObjectByPtr(typeid(Class), const_cast<Class*>(value), std::is_const<Pointee>::value);
    }
};

// Results that refer into the object of the call: a reference or a pointer to a bound class (a part
// the object owns, such as a clip's object or an object's path), or a value that declares
// kRefersToContainer (an iterator over the object). Their userdata is tied to the object's, so the
// object outlives them; a reference-counted or shared-owned result holds its own reference instead.
template <typename R, typename = void>
struct DeclaresRefersToContainer : std::false_type {};
template <typename R>
struct DeclaresRefersToContainer<R, std::void_t<decltype(std::remove_cv_t<std::remove_reference_t<R>>::kRefersToContainer)>>
    : std::true_type {};
template <typename R>
constexpr bool kResultRefersToObject =
    (std::is_lvalue_reference<R>::value && IsBoundClass<std::remove_cv_t<std::remove_reference_t<R>>>) ||
    (std::is_pointer<R>::value && IsBoundClass<std::remove_cv_t<std::remove_pointer_t<R>>>) ||
    DeclaresRefersToContainer<R>::value;

} // namespace mluabind
