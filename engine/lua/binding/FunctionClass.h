#pragma once

#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/FunctionTraits.h"
#include "engine/lua/binding/GenericFunction.h"
#include "engine/lua/binding/GenericMethodPolicy.h"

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

    int Perform(CHost*, lua_State* L) override
    {
        F function = m_Function;
        return Args::template Invoke<typename Traits::Result>(L, 1, [function](auto&&... args) -> decltype(auto) {
            return function(std::forward<decltype(args)>(args)...);
        });
    }

    bool IsSameOverload(const GenericFunction& other) const override
    {
        const auto* same = dynamic_cast<const FunctionClass*>(&other);
        return same && same->m_Function == m_Function;
    }

private:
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
