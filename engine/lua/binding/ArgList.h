#pragma once

#include "engine/lua/binding/ParamTraits.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mluabind {

// Whether converting a parameter may queue a temporary in the host: unless its rule says it never does.
template <typename Traits, typename = void>
struct MakesTemporaries : std::true_type {};
template <typename Traits>
struct MakesTemporaries<Traits, std::void_t<decltype(Traits::kMakesTemporaries)>>
    : std::bool_constant<Traits::kMakesTemporaries> {};

// The operations of one parameter list A...: matcher, signature text, and the call with arguments
// converted from the Lua values from first on.
template <typename... A>
struct ArgList {
    static constexpr int kCount = static_cast<int>(sizeof...(A));
    using Storage = std::tuple<typename ParamTraits<A>::Storage...>;
    // A call without temporaries needs no scope to free them.
    static constexpr bool kMakesTemporaries = (MakesTemporaries<ParamTraits<A>>::value || ...);

    static int Match(lua_State* L, int first, int required, int allowImplicit)
    {
        if constexpr (kCount == 0) {
            (void)required;
            (void)allowImplicit;
            return lua_gettop(L) < first ? 1 : NoMatchCost;
        } else {
            const int top = lua_gettop(L);
            if (required == 0) {
                if (top != first + kCount - 1)
                    return NoMatchCost;
            } else if (required < kCount || top - first + 1 < required) {
                return NoMatchCost;
            }
            int cost = 1;
            int index = first;
            // Left to right, stopping at the first parameter that cannot match.
            const bool matched =
                (((cost = Multiply(cost, ParamTraits<A>::Match(L, index++, allowImplicit))) < NoMatchCost) && ...);
            return matched ? cost : NoMatchCost;
        }
    }

    static void Signature(SmallString& out, CHost* host)
    {
        int index = 0;
        ((out += (index++ ? ", " : ""), ParamTraits<A>::AppendTypeText(out, host)), ...);
        (void)index;
        (void)host;
    }

    // Converts the arguments from the last to the first (so the temporary of a later argument is
    // made first), then calls call(arguments...) and pushes its result as R. No call when a
    // conversion failed (it was reported).
    template <typename R, typename Call>
    static int Invoke(lua_State* L, int first, Call&& call)
    {
        return InvokeImpl<R>(L, first, std::forward<Call>(call), std::index_sequence_for<A...>());
    }

    // A new T from the converted arguments; null when a conversion failed.
    template <typename T>
    static T* Create(lua_State* L, int first)
    {
        return CreateImpl<T>(L, first, std::index_sequence_for<A...>());
    }

private:
    static int Multiply(int cost, int parameter)
    {
        return parameter >= NoMatchCost || cost >= NoMatchCost / parameter ? NoMatchCost : cost * parameter;
    }

    template <std::size_t... I>
    static bool Extract(lua_State* L, int first, Storage& storage, std::index_sequence<I...>)
    {
        (void)L;
        (void)first;
        constexpr std::size_t n = sizeof...(I);
        ((std::get<n - 1 - I>(storage) =
              ParamTraits<std::tuple_element_t<n - 1 - I, std::tuple<A...>>>::Extract(L, first + static_cast<int>(n - 1 - I))),
         ...);
        return (ParamTraits<A>::Valid(std::get<I>(storage)) && ...);
    }

    template <typename R, typename Call, std::size_t... I>
    static int InvokeImpl(lua_State* L, int first, Call&& call, std::index_sequence<I...> sequence)
    {
        Storage storage;
        if (!Extract(L, first, storage, sequence))
            return 0;
        if constexpr (std::is_void<R>::value) {
            call(ParamTraits<A>::Pass(std::get<I>(storage))...);
            return 0;
        } else {
            return ResultTraits<R>::Push(L, call(ParamTraits<A>::Pass(std::get<I>(storage))...));
        }
    }

    template <typename T, std::size_t... I>
    static T* CreateImpl(lua_State* L, int first, std::index_sequence<I...> sequence)
    {
        Storage storage;
        if (!Extract(L, first, storage, sequence))
            return nullptr;
        return new T(ParamTraits<A>::Pass(std::get<I>(storage))...);
    }
};

} // namespace mluabind
