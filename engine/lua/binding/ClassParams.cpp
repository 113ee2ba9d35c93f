/*
 * Matches bound-class parameters, extracts their objects and pushes objects as userdata, finding
 * class records through the current host. MatchClass ranks a Lua value against a parameter type.
 * ExtractClass ranks it again with implicit construction allowed: at cost 3 it builds a temporary
 * that the host queues with its deleter, and otherwise it converts the holder's object to the
 * type. PushMemberReference finds its record through FindClassForPush and links the new holder to
 * its owner's holder.
 */
#include "engine/lua/binding/ClassParams.h"

#include "engine/core/Log.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Host.h"
#include "engine/lua/binding/CallTypes.h"
#include "engine/lua/binding/Describe.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/ObjectHold.h"
#include "engine/lua/binding/TypeName.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <lua.hpp>

namespace mluabind {

namespace {

// Logs when no host is current; the callers then give NoMatchCost or null without a host report.
CHost* Current()
{
    CHost* host = GetCurrentLua();
    if (!host)
        zq::diag::CLog::Instance().Print("lua", zq::diag::LogError, "a Lua value was converted with no current Lua host");
    return host;
}

} // namespace

int MatchClass(lua_State* L, int index, const std::type_info& type, bool nonConst, int allowImplicit)
{
    // A direct fit needs a holder whose object is not gone and, for a non-const parameter, not
    // const. A const object offered to a non-const parameter does not fail here: it falls through
    // to implicit construction.
    if (UserdataHolder* holder = ToHolder(L, index)) {
        // An object deleted by an explicit __gc call is nothing to pass.
        if ((!nonConst || !holder->isConst) && !holder->IsGone()) {
            GenericClass* cls = holder->genericClass;
            if (cls->GetType() == type)
                return 1;
            if (cls->IsConvertibleTo(nullptr, type))
                return 2;
        }
    }
    // Without allowImplicit the ranking ends at the direct fits. With it, the value still fits at
    // cost 3 if the class can build an object from it.
    if (!allowImplicit)
        return NoMatchCost;
    CHost* host = Current();
    if (!host)
        return NoMatchCost;
    GenericClass* cls = host->FindClassByTypeName(type.name());
    if (!cls) {
        host->ReportError("ParameterMatcherForClasses::MatchParam: panic - can't find generic class for '%s'.",
                          NativeTypeName(type).c_str());
        return NoMatchCost;
    }
    return cls->CanConstructFrom(host, L, index) ? 3 : NoMatchCost;
}

void* ExtractClass(lua_State* L, int index, const std::type_info& type, bool nonConst, void (*deleter)(void*),
                   bool nullable)
{
    CHost* host = Current();
    if (!host)
        return nullptr;
    // Ranked here with allowImplicit 1, so a value that fits only through a temporary is still
    // extracted; cost 3 selects that path.
    const int cost = MatchClass(L, index, type, nonConst, 1);
    if (cost >= NoMatchCost) {
        host->ReportError(
            "PM::ExtractParam: panic - MLuaBind internal error: trying to extract an unconvertable parameter!");
        return nullptr;
    }
    if (cost == 3) {
        GenericClass* cls = host->FindClassByTypeName(type.name());
        if (!cls) {
            host->ReportError("PM::ExtractParam: panic - can't find generic class for '%s'.",
                              NativeTypeName(type).c_str());
            return nullptr;
        }
        // A null result queues nothing and is returned without a further report.
        void* object = cls->ConstructObjectFrom(host, L, index);
        if (object) {
            // The temporary's own reference, which its deleter lets go.
            if (cls->IsRefCounted())
                cls->AddObjectRef(object);
            host->AddTemporary(object, deleter);
        }
        return object;
    }
    UserdataHolder* holder = ToHolder(L, index);
    if (!holder) {
        host->ReportError("PM::ExtractParam: panic - CPP object is not a userdata!\n");
        return nullptr;
    }
    // For cost 1 or 2 the holder's object is converted to the requested type through its class's
    // conversion paths.
    void* object = holder->genericClass->UpCastTo(host, type, holder->object);
    // An empty smart pointer converts to null, which only a pointer parameter takes.
    if (!object && !nullable)
        host->ReportError("PM::ExtractParam: panic - a null %s can't be passed by reference!\n",
                          TypeText(host, type, false).c_str());
    return object;
}

GenericClass* FindClassForPush(const std::type_info& type, bool byValue)
{
    CHost* host = Current();
    if (!host)
        return nullptr;
    GenericClass* cls = host->FindClassByTypeName(type.name());
    if (!cls) {
        if (byValue)
            host->ReportError("CreateCustomLuaVariable<ByVal> can't find GenericClass for %s!\n",
                              NativeTypeName(type).c_str());
        else
            host->ReportError("CreateCustomLuaVariable<ByPtr> can't find GenericClass for %s!\n",
                              NativeTypeName(type).c_str());
    }
    return cls;
}

int PushObjectByPtr(lua_State* L, const std::type_info& type, void* object, bool isConst)
{
    return TakeObjectByPtr(type, object, isConst).Push(L);
}

int PushMemberReference(lua_State* L, const std::type_info& type, void* member, bool isConst, int ownerIndex)
{
    // Made absolute before the new userdata is pushed. With top 3, -1 becomes 3; after the push,
    // -1 would name the new userdata instead of the owner.
    if (ownerIndex < 0)
        ownerIndex = lua_gettop(L) + ownerIndex + 1;
    GenericClass* cls = FindClassForPush(type, false);
    if (!cls)
        return 0;
    UserdataHolder* holder = PushHolderUserdata(L);
    holder->object = member;
    holder->genericClass = cls;
    holder->isConst = isConst ? 1 : 0;
    // Null when the owner is no binding userdata.
    holder->container = ToHolder(L, ownerIndex);
    LinkHolder(holder, holder->container);
    // The new userdata is on the top when its metatable is set; the owner is then found by its
    // absolute index.
    cls->SetMetatable(L);
    KeepOwnerAlive(L, ownerIndex);
    return 1;
}

} // namespace mluabind
