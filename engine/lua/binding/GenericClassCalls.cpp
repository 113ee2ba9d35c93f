// The Lua functions of GenericClass: metamethods, method, operator and constructor dispatch.
#include "engine/lua/binding/GenericClass.h"

#include "engine/lua/Host.h"
#include "engine/lua/binding/CallKeepAlive.h"
#include "engine/lua/binding/ConstructorRecord.h"
#include "engine/lua/binding/Describe.h"
#include "engine/lua/binding/Dispatch.h"
#include "engine/lua/binding/GenericMethod.h"
#include "engine/lua/binding/TemporariesScope.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <lua.hpp>

#include <string>

namespace mluabind {

// Serves __index for bound userdata with a string key. Methods are looked up first and members
// second, and any failure reports an error and returns 0 values, so the script reads nil.
int GenericClass::MetaOperatorIndex(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    if (lua_type(L, 2) != LUA_TSTRING) {
        host->ReportError("MetaOperatorIndex: panic - currently supports only string indexes.\n");
        return 0;
    }
    const char* name = lua_tostring(L, 2);
    UserdataHolder* holder = ToHolder(L, 1);
    if (holder) {
        GenericClass* cls = holder->genericClass;
        // Methods resolve before the gone check, so a deleted object still yields a method
        // closure; its proxy reports the deletion only when that closure is called.
        if (cls->FindMethod(host, L, holder, 1, name))
            return 1;
        if (holder->IsGone()) {
            host->ReportError("MetaOperatorIndex: panic - the object of %s is gone!\n", cls->GetFullName().c_str());
            return 0;
        }
        int results = 0;
        // The member lookup runs under CallGuarded. A nonzero return means FindMember knew the
        // name and set results to the count of values it pushed.
        if (CallGuarded(host, [&] { return cls->FindMember(host, L, holder, 1, name, results) ? 1 : 0; }))
            return results;
    }
    host->ReportError("MetaOperatorIndex: error - unknown symbol %s.\n", name);
    return 0;
}

// Serves __newindex. It pushes nothing on any path, so it returns 0 both after a successful
// assignment and after a reported error.
int GenericClass::MetaOperatorNewIndex(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    if (lua_type(L, 2) != LUA_TSTRING) {
        host->ReportError("MetaOperatorNewIndex: panic - currently supports only string indexes.\n");
        return 0;
    }
    const char* name = lua_tostring(L, 2);
    UserdataHolder* holder = ToHolder(L, 1);
    // The const check comes before the gone check, so a const view of a deleted object reports
    // constness rather than deletion.
    if (holder && holder->isConst) {
        host->ReportError("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n", name);
        return 0;
    }
    if (holder && holder->IsGone()) {
        host->ReportError("MetaOperatorNewIndex: panic - the object of %s is gone!\n",
                          holder->genericClass->GetFullName().c_str());
        return 0;
    }
    if (holder) {
        GenericClass* cls = holder->genericClass;
        // In an ordinary __newindex call (object, key, value) the top is 3, the assigned value.
        const int valueIndex = lua_gettop(L);
        if (CallGuarded(host, [&] { return cls->FindMemberForAssignment(host, L, holder, name, valueIndex) ? 1 : 0; }))
            return 0;
    }
    host->ReportError("MetaOperatorIndex: error - unknown symbol %s.\n", name);
    return 0;
}

// Runs a method closure. Upvalue 1 is the object's userdata and upvalue 2 is the method name. The
// optional upvalue 3 is a view of the same object that the call uses in place of the object
// itself.
int GenericClass::LuaMethodCallProxieFunction(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    UserdataHolder* object = ToHolder(L, lua_upvalueindex(1));
    const char* name = static_cast<const char*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (!object || !name)
        return 0;
    UserdataHolder* holder = object;
    if (UserdataHolder* view = ToHolder(L, lua_upvalueindex(3))) {
        // The object's const flag may have changed since the lookup.
        view->isConst = object->isConst;
        holder = view;
    }
    GenericClass* cls = holder->genericClass;
    // FindMethodRun gives the first entry of the name's overloads and their count; a missing class
    // or name gives a null entry.
    auto run = cls ? cls->FindMethodRun(name) : std::pair<const MethodEntry*, int>(nullptr, 0);
    if (!run.first) {
        host->ReportError("GenericClass::LuaMethodCallProxieFunction: panic - can't find GenericMethod %s!\n", name);
        return 0;
    }
    // An object deleted by an explicit call of its __gc, here or in the userdata a view was made from.
    if (object->IsGone()) {
        host->ReportError("GenericClass::LuaMethodCallProxieFunction: panic - the object of %s is gone!\n",
                          object->genericClass->GetFullName().c_str());
        return 0;
    }
    // A method reached through an empty smart pointer.
    if (!holder->object) {
        host->ReportError("GenericClass::LuaMethodCallProxieFunction: panic - can't call %s of a null %s!\n", name,
                          cls->GetFullName().c_str());
        return 0;
    }
    // objectIndex is the original userdata's upvalue, so a tied result is tied to the userdata
    // that owns the object, not to the view.
    return MethodCallDispatcher(cls, host, L, holder, lua_upvalueindex(1), name, run.first, run.second);
}

// Every candidate's Match cost is offered to CandidateChoice, which decides whether one is chosen.
// On failure it lists the candidates it kept, the Lua arguments and its cause, and returns 0
// values.
int GenericClass::MethodCallDispatcher(GenericClass* cls, CHost* host, lua_State* L, UserdataHolder* holder,
                                       int objectIndex, const char* name, const MethodEntry* candidates, int count)
{
    CandidateChoice choice(CandidateChoice::kMethodCap);
    for (int i = 0; i < count; ++i)
        choice.Offer(i, candidates[i].method->Match(L, holder));
    if (choice.IsChosen()) {
        GenericMethod* method = candidates[choice.GetChosen()].method;
        return CallGuarded(host, [&] {
            // Locals are destroyed in reverse order, so the temporaries scope ends before the
            // pinned arguments and holder are released.
            CallKeepAlive keepAlive(L, holder);
            keepAlive.PinArguments(1, holder);
            TemporariesScope scope(host);
            const int results = method->Call(host, L, holder);
            // Only a single result is tied; a method returning several values or none leaves
            // everything untied.
            if (results == 1 && method->TiesResult())
                TieToObject(L, objectIndex);
            return results;
        });
    }
    // No unique choice. Each kept candidate becomes one line, such as "Get(int) const".
    std::string lines;
    for (int i = 0; i < choice.GetCount(); ++i) {
        GenericMethod* method = candidates[choice.GetKept(i)].method;
        SmallString signature;
        method->SignatureText(signature, host);
        lines += method->GetName();
        lines += "(";
        lines += signature.c_str();
        lines += ")";
        if (method->IsConst())
            lines += " const";
        lines += "\n";
    }
    const std::string arguments = DescribeLuaArguments(L, 1);
    host->ReportError("Can't match method to call '%s.%s%s', candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
                      cls->GetFullName().c_str(), name, holder->isConst ? " const" : "", lines.c_str(),
                      arguments.c_str(), choice.GetCause());
    return 0;
}

// Serves a Lua arithmetic or comparison metamethod. Upvalue 1 is the operator id, and an id with
// no metamethod name does nothing.
int GenericClass::LuaOperatorCallProxieFunction(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    const int id = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    const char* metamethod = MetamethodName(id);
    if (!metamethod)
        return 0;
    UserdataHolder* target = nullptr;
    int targetIndex = 0;
    // The first operand whose class defines the operator becomes the target. For 2 + obj, operand
    // 1 is not a holder, so operand 2 is chosen and passed as objectIndex.
    for (int index = 1; index <= 2 && !target; ++index) {
        UserdataHolder* holder = ToHolder(L, index);
        if (holder && holder->genericClass->FindOperator(id) >= 0) {
            target = holder;
            targetIndex = index;
        }
    }
    if (!target) {
        host->ReportError("GenericClass::LuaOperatorCallProxieFunction: panic - can't find a variable to call operator "
                          "handler for '%s'",
                          metamethod);
        return 0;
    }
    if (target->IsGone()) {
        host->ReportError("GenericClass::LuaOperatorCallProxieFunction: panic - the object of %s is gone!\n",
                          target->genericClass->GetFullName().c_str());
        return 0;
    }
    // Lua passes the operand of a unary minus twice.
    if (id == OperatorUnm && lua_gettop(L) > 1)
        lua_settop(L, lua_gettop(L) - 1);
    GenericClass* cls = target->genericClass;
    // The operator entries of one id must be adjacent in m_Operators. For ids [Add, Add, Unm],
    // FindOperator(Add) is 0 and the loop counts 2.
    const int first = cls->FindOperator(id);
    int count = 0;
    while (first + count < static_cast<int>(cls->m_Operators.size()) && cls->m_Operators[first + count].id == id)
        ++count;
    return MethodCallDispatcher(cls, host, L, target, targetIndex, metamethod, &cls->m_Operators[first], count);
}

// Serves the class table's __call. Upvalue 1 holds the GenericClass pointer.
int GenericClass::LuaConstructorCallback(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    auto* cls = static_cast<GenericClass*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!cls)
        return 0;
    return ConstructorCallDispatcher(cls, host, L);
}

int GenericClass::ConstructorCallDispatcher(GenericClass* cls, CHost* host, lua_State* L)
{
    // The class table that __call receives.
    if (lua_gettop(L) > 0)
        lua_remove(L, 1);
    // Constructors are matched against the arguments left after the class table is removed, so
    // argument 1 is the first constructor argument.
    CandidateChoice choice(CandidateChoice::kMethodCap);
    const int count = static_cast<int>(cls->m_Constructors.size());
    for (int i = 0; i < count; ++i)
        choice.Offer(i, cls->m_Constructors[i]->Match(L));
    if (choice.IsChosen()) {
        ConstructorRecord* constructor = cls->m_Constructors[choice.GetChosen()];
        return CallGuarded(host, [&] {
            // A new object has no holder yet, so only the arguments are pinned.
            CallKeepAlive keepAlive(L, nullptr);
            keepAlive.PinArguments(1);
            TemporariesScope scope(host);
            return constructor->Call(host, L);
        });
    }
    std::string lines;
    for (int i = 0; i < choice.GetCount(); ++i) {
        ConstructorRecord* constructor = cls->m_Constructors[choice.GetKept(i)];
        // The display name comes from the class registered under the candidate's type name. When
        // none is found, an error is reported and the line starts with "(".
        GenericClass* record = host->FindClassByTypeName(constructor->type.name());
        if (!record)
            host->ReportError("CustomClass::Constructor panic - can't find GenericClass!\n");
        SmallString signature;
        constructor->SignatureText(signature, host);
        if (record)
            lines += record->GetDeclaredName().c_str();
        lines += "(";
        lines += signature.c_str();
        lines += ")\n";
    }
    const std::string arguments = DescribeLuaArguments(L, 1);
    host->ReportError("Can't match constructor to create %s, candidates are:\n%sParameters are:\n%sCaused by: %s.",
                      cls->GetFullName().c_str(), lines.c_str(), arguments.c_str(), choice.GetCause());
    return 0;
}

} // namespace mluabind
