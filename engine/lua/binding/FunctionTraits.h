/*
 * Splits the type of a bound callable into its result, its parameters and, for member functions,
 * its class and constness. Apply hands the parameters as a pack to another template, as
 * FunctionClass does with ArgList, and kArity counts them. Each noexcept form inherits from its
 * plain form and reads the same. ObjectFirstTraits reads a free function whose first parameter is
 * a pointer to the object: that parameter gives Object and is left out of the pack and the arity.
 */
#pragma once

#include <type_traits>

namespace mluabind {

// The parts of a bound callable's type: result, class (member functions), constness, parameters.
template <typename F>
struct FunctionTraits;

template <typename R, typename... A>
struct FunctionTraits<R (*)(A...)> {
    using Result = R;
    template <template <typename...> class T>
    using Apply = T<A...>;
    static constexpr int kArity = sizeof...(A);
};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    static constexpr bool kConst = false;
    template <template <typename...> class T>
    using Apply = T<A...>;
    static constexpr int kArity = sizeof...(A);
};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {
    static constexpr bool kConst = true;
};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...) const> {};

// A free function whose first parameter is the object: its object type and the Lua-visible rest.
template <typename F>
struct ObjectFirstTraits;

template <typename R, typename O, typename... A>
struct ObjectFirstTraits<R (*)(O*, A...)> {
    using Result = R;
    using Object = O;
    // A const O* first parameter makes kConst true.
    static constexpr bool kConst = std::is_const<O>::value;
    template <template <typename...> class T>
    using Apply = T<A...>;
    static constexpr int kArity = sizeof...(A);
};
template <typename R, typename O, typename... A>
struct ObjectFirstTraits<R (*)(O*, A...) noexcept> : ObjectFirstTraits<R (*)(O*, A...)> {};

} // namespace mluabind
