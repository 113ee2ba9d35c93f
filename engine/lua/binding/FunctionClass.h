#pragma once

#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/CallKeepAlive.h"
#include "engine/lua/binding/Dispatch.h"
#include "engine/lua/binding/Exporter.h"
#include "engine/lua/binding/FunctionTraits.h"
#include "engine/lua/binding/GenericFunction.h"
#include "engine/lua/binding/GenericMethodPolicy.h"
#include "engine/lua/binding/TemporariesScope.h"

#include <utility>

namespace mluabind {

// A free function bound under a name.
template <typename F>
class FunctionClass : public GenericFunction {
    using Traits = FunctionTraits<F>;
    using Args = typename Traits::template Apply<ArgList>;
    static_assert(Args::kCount <= 9, "functions take at most nine parameters");

public:
    FunctionClass(const char* name, F function, GenericMethodPolicy* policy)
        : GenericFunction(name, &Args::Match, &Args::Signature, policy), m_Function(function)
    {
    }

    int Perform(CHost*, lua_State* L) override { return Invoke(L); }

    bool CallIfMatches(CHost* host, lua_State* L, int& results) override { return Run(host, L, results); }

    int (*GetEntry() const)(lua_State* L) override { return &Entry; }

    bool IsSameOverload(const GenericFunction& other) const override
    {
        const auto* same = dynamic_cast<const FunctionClass*>(&other);
        return same && same->m_Function == m_Function;
    }

private:
    // The exported closure's function: the common call runs here without further indirection; any
    // other goes to the dispatcher, and a failed match to its report.
    static int Entry(lua_State* L)
    {
        auto* self = static_cast<GenericFunction*>(lua_touserdata(L, lua_upvalueindex(2)));
        CHost* host = GetCurrentLua();
        if (!self || !self->IsOnlyOverloadIn(host))
            return LuaGlobalFunctionDispatcher(L);
        int results = 0;
        if (static_cast<FunctionClass*>(self)->Run(host, L, results))
            return results;
        return ReportUnmatchedCall(L, host, *self->GetOverloads());
    }

    // Inlined into the entry: the common call is a few Lua API calls and the function.
    __attribute__((always_inline)) bool Run(CHost* host, lua_State* L, int& results)
    {
        if (Args::Match(L, 1, 0, 1) >= NoMatchCost)
            return false;
        // Only class parameters make temporaries, and without a policy nothing runs around the
        // function: the common call needs neither the scope nor the hooks.
        if (!Args::kMakesTemporaries && !HasPolicy()) {
            results = CallGuarded(host, [this, L] { return Invoke(L); });
            return true;
        }
        // The userdata of the objects given are kept for the call (CallKeepAlive); the objects live
        // through it by the call's span, whatever the handlers it runs let go of.
        results = CallGuarded(host, [this, host, L] {
            CallKeepAlive keepAlive(L, nullptr);
            keepAlive.PinArguments(1);
            TemporariesScope scope(host);
            return Call(host, L);
        });
        return true;
    }

    int Invoke(lua_State* L)
    {
        F function = m_Function;
        return Args::template Invoke<typename Traits::Result>(L, 1, [function](auto&&... args) -> decltype(auto) {
            return function(std::forward<decltype(args)>(args)...);
        });
    }

    F m_Function;
};

// A function declaration for NamespaceDeclaration::AddFunction. Overloaded functions are picked with
// a cast to the wanted pointer type.
template <typename F, typename Policy = GenericMethodPolicy>
GenericFunction* MakeFunctionClass(const char* name, F function, const Policy& policy = Policy())
{
    static_assert(std::is_pointer<F>::value && std::is_function<std::remove_pointer_t<F>>::value,
                  "a free function pointer");
    return NewTrackedBindingObject<FunctionClass<F>>(name, function, KeepPolicy(policy));
}

} // namespace mluabind
