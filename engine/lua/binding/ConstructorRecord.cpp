/*
 * Runs a registered constructor. Call builds the object from the arguments starting at 1 and
 * pushes a userdata that owns it. Construct is the creator, wrapped in policy hooks for
 * one-parameter constructors. CanConstructFrom tests whether a value allows implicit construction.
 * With a policy, Call runs the hooks itself except for one-parameter constructors, whose hooks run
 * inside Construct, so each path runs them once.
 */
#include "engine/lua/binding/ConstructorRecord.h"

#include "engine/lua/Host.h"
#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericMethodPolicy.h"
#include "engine/lua/binding/ObjectHold.h"
#include "engine/lua/binding/UserdataHolder.h"

namespace mluabind {

ConstructorRecord::~ConstructorRecord()
{
    // The record owns its policy.
    DestroyBindingObject(policy);
}

int ConstructorRecord::Call(CHost* host, lua_State* L)
{
    const bool hooksHere = policy && paramCount != 1;
    if (hooksHere)
        GenericMethodPolicy::RunBefore(policy, host, L, nullptr, false);
    // Looked up before the object is built, so a missing class leaves nothing to free.
    GenericClass* cls = host->FindClassByTypeName(type.name());
    if (!cls) {
        host->ReportError("CustomClass::Constructor panic - can't find GenericClass!\n");
        return 0;
    }
    void* object = Construct(host, L, 1);
    if (!object)
        return 0;
    // Held before its userdata is made: should Lua raise meanwhile, the hold frees it.
    ObjectHold(cls, object, ObjectHold::kOwn).Push(L);
    if (hooksHere)
        return GenericMethodPolicy::RunAfter(policy, host, L, nullptr, false, 1);
    return 1;
}

void* ConstructorRecord::Construct(CHost* host, lua_State* L, int first)
{
    if (!policy || paramCount != 1)
        return creator(host, L, first);
    GenericMethodPolicy::RunBefore(policy, host, L, nullptr, false, first);
    void* object = creator(host, L, first);
    GenericMethodPolicy::RunAfter(policy, host, L, nullptr, false, 1);
    return object;
}

bool ConstructorRecord::CanConstructFrom(CHost*, lua_State* L, int index) const
{
    // Required 1 checks only the value at index, and allowImplicit 0 rules out cost 3, so a
    // temporary is never built from another temporary.
    return paramCount == 1 && !explicitFlag && matcher(L, index, 1, 0) < NoMatchCost;
}

} // namespace mluabind
