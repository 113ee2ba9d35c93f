#pragma once

#include "engine/lua/Host.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/GenericMethod.h"

#include <type_traits>

namespace mluabind {

// "Get" of an iterator class: the element the iterator is at, by reference (const for the const
// method) when it is of a bound class, by value otherwise. At the end there is no element: that is
// reported and gives no value.
template <typename Iterator, bool Const>
class IteratorGetMethod : public GenericMethod {
    using Reference = typename Iterator::Reference;
    using Element = std::remove_reference_t<Reference>;
    using Result = std::conditional_t<IsBoundClass<std::remove_cv_t<Element>>,
                                      std::conditional_t<Const, const Element&, Element&>, std::remove_cv_t<Element>>;

public:
    IteratorGetMethod() : GenericMethod("Get", Const, &ArgList<>::Match, &ArgList<>::Signature, nullptr)
    {
        SetTiesResult(kResultRefersToObject<Result>);
    }

    int Perform(CHost* host, lua_State* L, UserdataHolder* holder) override
    {
        const Iterator* iterator = static_cast<const Iterator*>(holder->object);
        if (iterator->IsEnd()) {
            host->ReportError("GenericIterator::Get: panic - the iterator is at the end of its list!\n");
            return 0;
        }
        return ResultTraits<Result>::Push(L, iterator->Get());
    }
};

} // namespace mluabind
