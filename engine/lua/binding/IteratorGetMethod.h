#pragma once

#include "engine/lua/Host.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/GenericMethod.h"

namespace mluabind {

// "Get" of an iterator class: a copy of the element the iterator is at, which the script owns (a
// counted pointer keeps its object however the list changes afterwards); the const method gives it
// as a const view. At the end there is no element: that is reported and gives no value.
template <typename Iterator, bool Const>
class IteratorGetMethod : public GenericMethod {
    using Value = typename Iterator::Value;

public:
    IteratorGetMethod() : GenericMethod("Get", Const, &ArgList<>::Match, &ArgList<>::Signature, nullptr) {}

    int Perform(CHost* host, lua_State* L, UserdataHolder* holder) override
    {
        const Iterator* iterator = static_cast<const Iterator*>(holder->object);
        if (iterator->IsEnd()) {
            host->ReportError("GenericIterator::Get: panic - the iterator is at the end of its list!\n");
            return 0;
        }
        const int results = ResultTraits<Value>::Push(L, iterator->Get());
        if constexpr (Const && IsBoundClass<Value>) {
            if (UserdataHolder* copy = results == 1 ? ToHolder(L, -1) : nullptr)
                copy->isConst = 1;
        }
        return results;
    }
};

} // namespace mluabind
