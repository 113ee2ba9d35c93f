#pragma once

#include "engine/lua/Host.h"
#include "engine/lua/binding/ParamTraits.h"

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace mluabind {

// One call from the engine into Lua, apart from the argument and result types. It owns the name: the
// caller's text may be one the function replaces (a window's action script, a mini-game's load
// script), and the name is read again after the call, for the report of a failure.
struct LuaCallRequest {
    CHost* host;
    std::string name;
    bool wantsResult;
    // Takes the arguments out of the engine's memory (ResultTraits' Take), before anything touches
    // Lua: the function's lookup and each push may run finalisers. Null for none.
    void (*takeArguments)(void* context);
    // Pushes the arguments taken; returns how many.
    int (*pushArguments)(lua_State* L, void* context);
    // Converts the value at index into the caller's result; false when it does not convert.
    bool (*convertResult)(lua_State* L, int index, void* context);
    void* context;
};

// Looks the dotted name up from the globals, pushes the arguments and calls the function in
// protected mode with the host current; converts the single result when one is wanted. A missing
// function, a failed call and an unconvertible result are each reported once through the host; an
// error value without a text is logged. Returns true only when the call succeeded and, if wanted, its
// result converted. The stack is left as found, and temporaries made for the result are freed.
bool RunLuaCall(const LuaCallRequest& request);

// The rule an argument is pushed by: a result's (an array is a text).
template <typename A, bool = std::is_array<A>::value>
struct ArgumentRule {
    using Type = ResultTraits<A>;
};
template <typename A>
struct ArgumentRule<A, true> {
    using Type = ResultTraits<const std::remove_extent_t<A>*>;
};
template <typename A>
using ArgumentTraits = typename ArgumentRule<A>::Type;

template <typename A>
int PushLuaArgument(lua_State* L, const A& value)
{
    return ArgumentTraits<A>::Push(L, value);
}

// Calls the Lua function with the dotted name with up to ten arguments, each converted like a result
// of a bound call (numbers, booleans, texts; pointers and references to bound objects as
// non-owning userdata; bound class values as userdata owning a copy). R is void or the type of
// the one result wanted; on any failure the result is R's default (0, false, empty).
template <typename R = void, typename... A>
R CallLuaFunction(CHost& host, const char* name, const A&... args)
{
    static_assert(sizeof...(A) <= 10, "at most ten arguments");
    static_assert(std::is_void<R>::value || (!std::is_pointer<R>::value && !std::is_reference<R>::value),
                  "the result must outlive the Lua value it comes from");
    struct Context {
        std::tuple<const A&...> arguments;
        std::optional<std::tuple<typename ArgumentTraits<A>::Taken...>> taken;
        std::conditional_t<std::is_void<R>::value, int, R> result{};
    } context{std::tuple<const A&...>(args...), std::nullopt};

    if (!name) {
        if constexpr (!std::is_void<R>::value)
            return R{};
        else
            return;
    }
    LuaCallRequest request{&host, name, !std::is_void<R>::value, nullptr, nullptr, nullptr, &context};
    request.takeArguments = [](void* raw) {
        auto* c = static_cast<Context*>(raw);
        std::apply([c](const A&... values) { c->taken.emplace(ArgumentTraits<A>::Take(values)...); }, c->arguments);
    };
    request.pushArguments = [](lua_State* L, void* raw) {
        auto* c = static_cast<Context*>(raw);
        if (!c->taken)
            return 0;
        return std::apply(
            [L](auto&... taken) {
                (void)L;
                int count = 0;
                // A value that cannot be pushed (reported) still takes its place, as nil.
                ((ArgumentTraits<A>::PushTaken(L, taken) == 1 ? ++count : (lua_pushnil(L), ++count)), ...);
                return count;
            },
            *c->taken);
    };
    if constexpr (!std::is_void<R>::value) {
        request.convertResult = [](lua_State* L, int index, void* raw) {
            if (ParamTraits<R>::Match(L, index, 1) >= NoMatchCost)
                return false;
            auto storage = ParamTraits<R>::Extract(L, index);
            if (!ParamTraits<R>::Valid(storage))
                return false;
            static_cast<Context*>(raw)->result = R(ParamTraits<R>::Pass(storage));
            return true;
        };
    }
    const bool succeeded = RunLuaCall(request);
    if constexpr (!std::is_void<R>::value) {
        if (!succeeded)
            return R{};
        return context.result;
    } else {
        (void)succeeded;
    }
}

// The same with a name a script may have given, held as a string: a name holding a NUL calls nothing
// (logged), since read as C text it would name another function.
template <typename R = void, typename... A>
R CallLuaFunction(CHost& host, const std::string& name, const A&... args)
{
    if (CHost::IsGlobalPath(name))
        return CallLuaFunction<R>(host, name.c_str(), args...);
    if constexpr (!std::is_void<R>::value)
        return R{};
}

inline void CallLuaFunctionNoArgs(CHost& host, const char* name)
{
    CallLuaFunction<void>(host, name);
}

// One result requested and dropped.
inline void CallLuaFunctionNoArgsWithResult(CHost& host, const char* name)
{
    if (!name)
        return;
    LuaCallRequest request{&host, name, true, nullptr, [](lua_State*, void*) { return 0; },
                           [](lua_State*, int, void*) { return true; }, nullptr};
    RunLuaCall(request);
}

} // namespace mluabind
