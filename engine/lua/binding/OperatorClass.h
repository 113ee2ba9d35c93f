#pragma once

#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericMethod.h"
#include "engine/lua/binding/TemporariesScope.h"

#include <type_traits>
#include <utility>

namespace mluabind {

// Operand types of an operator registration that stand for the class itself.
struct SelfTypeTag {};
struct ConstSelfTypeTag {};

// The parameter type an operand is matched and converted as.
template <typename T, typename Operand>
struct OperandParam {
    using Type = Operand;
    static constexpr bool kSelf = false;
};
template <typename T>
struct OperandParam<T, SelfTypeTag> {
    using Type = T&;
    static constexpr bool kSelf = true;
};
template <typename T>
struct OperandParam<T, ConstSelfTypeTag> {
    using Type = const T&;
    static constexpr bool kSelf = true;
};

// The native operator of an id; ".." concatenates with +.
template <int Id>
struct NativeOperator {
    static_assert(Id == OperatorAdd || Id == OperatorSub || Id == OperatorMul || Id == OperatorDiv ||
                      Id == OperatorMod || Id == OperatorEq || Id == OperatorLt || Id == OperatorLe ||
                      Id == OperatorConcat,
                  "a binary operator: + - * / % == < <= or ..");
    template <typename L, typename R>
    static decltype(auto) Apply(L&& l, R&& r)
    {
        if constexpr (Id == OperatorAdd || Id == OperatorConcat)
            return std::forward<L>(l) + std::forward<R>(r);
        else if constexpr (Id == OperatorSub)
            return std::forward<L>(l) - std::forward<R>(r);
        else if constexpr (Id == OperatorMul)
            return std::forward<L>(l) * std::forward<R>(r);
        else if constexpr (Id == OperatorDiv)
            return std::forward<L>(l) / std::forward<R>(r);
        else if constexpr (Id == OperatorMod)
            return std::forward<L>(l) % std::forward<R>(r);
        else if constexpr (Id == OperatorEq)
            return static_cast<bool>(std::forward<L>(l) == std::forward<R>(r));
        else if constexpr (Id == OperatorLt)
            return static_cast<bool>(std::forward<L>(l) < std::forward<R>(r));
        else
            return static_cast<bool>(std::forward<L>(l) <= std::forward<R>(r));
    }
};

// A binary operator of T applied natively: the class operand (const or not) on the side given by
// Side (1 left, 0 right) and Other on the other side (SelfTypeTag or ConstSelfTypeTag for T
// itself). Comparisons give a boolean, the others a new object owned by Lua (or a number).
template <typename T, int Id, bool ConstSelf, int Side, typename Other>
class BOG : public GenericMethod {
    using Self = std::conditional_t<ConstSelf, const T&, T&>;
    using OtherParam = typename OperandParam<T, Other>::Type;
    using Left = std::conditional_t<Side == 1, Self, OtherParam>;
    using Right = std::conditional_t<Side == 1, OtherParam, Self>;
    using Args = ArgList<Left, Right>;
    using Result = std::decay_t<decltype(NativeOperator<Id>::Apply(std::declval<Left>(), std::declval<Right>()))>;

public:
    BOG() : GenericMethod(MetamethodName(Id), ConstSelf, &Args::Match, &Args::Signature, nullptr)
    {
        SetTiesResult(kResultRefersToObject<Result>);
    }

    int Perform(CHost* host, lua_State* L, UserdataHolder*) override
    {
        TemporariesScope scope(host);
        return Args::template Invoke<Result>(
            L, 1, [](Left left, Right right) -> Result { return NativeOperator<Id>::Apply(left, right); });
    }
};

// The BOG of an operator registration Operator<Id, Left, Right>: exactly one operand is the class
// itself, or both are (then the left one is the class operand).
template <typename T, int Id, typename LeftOperand, typename RightOperand>
struct OperatorOf {
    static constexpr bool kLeftSelf = OperandParam<T, LeftOperand>::kSelf;
    static_assert(kLeftSelf || OperandParam<T, RightOperand>::kSelf,
                  "one operand is the class itself (SelfTypeTag or ConstSelfTypeTag)");
    using SelfOperand = std::conditional_t<kLeftSelf, LeftOperand, RightOperand>;
    using Type = BOG<T, Id, std::is_same<SelfOperand, ConstSelfTypeTag>::value, kLeftSelf ? 1 : 0,
                     std::conditional_t<kLeftSelf, RightOperand, LeftOperand>>;
};

} // namespace mluabind
