#include "engine/lua/binding/TypeFunctions.h"

#include "engine/lua/Host.h"
#include "engine/lua/binding/Dispatch.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/ObjectHold.h"
#include "engine/lua/binding/TypeName.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <lua.hpp>

#include <string>
#include <string_view>

namespace mluabind {

namespace {

const char kTagField[] = "__MLUABIND_LUANAMESPACEDESCRIPTIONTAG";

// The type text of the value at index: a bound object's class name, Lua's type name otherwise.
void PushTypeText(lua_State* L, int index, bool withFlags)
{
    const int type = lua_type(L, index);
    if (type == LUA_TLIGHTUSERDATA) {
        lua_pushstring(L, "raw pointer");
        return;
    }
    UserdataHolder* holder = ToHolder(L, index);
    if (!holder) {
        lua_pushstring(L, lua_typename(L, type));
        return;
    }
    std::string text = holder->genericClass->GetFullName().c_str();
    if (withFlags && holder->isConst)
        text += " const";
    if (withFlags && holder->owned)
        text += " owned";
    lua_pushlstring(L, text.data(), text.size());
}

// The class name a cast is asked for: argument 2 as a text or number, or the tag field of the class
// table given as argument 2. False when there is none.
bool TargetName(lua_State* L, std::string& name)
{
    int index = 2;
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_getfield(L, 2, kTagField);
        index = lua_gettop(L);
    }
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        name.assign(text, length);
    }
    if (index != 2)
        lua_pop(L, 1);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// A view of object as cls that never deletes it. Seen from a bound object, it keeps that object's
// userdata alive and hands ownership changes to it. counted: a checked view of a reference-counted
// object holds a reference like any userdata of it; an unchecked one may not be what its class says
// and holds none.
void PushView(lua_State* L, GenericClass* cls, void* object, bool isConst, int originIndex, bool counted)
{
    // The reference is taken before anything is allocated.
    ObjectHold hold = counted ? ObjectHold(cls, object, ObjectHold::kView, isConst) : ObjectHold();
    UserdataHolder* origin = ToHolder(L, originIndex);
    UserdataHolder* view = PushHolderUserdata(L);
    view->genericClass = cls;
    view->isConst = isConst ? 1 : 0;
    cls->SetMetatable(L);
    // A view of a view hands ownership changes straight to the owner, and reads as gone with the
    // view it was made from.
    view->origin = origin ? origin->Owner() : nullptr;
    LinkHolder(view, origin);
    if (origin)
        KeepOwnerAlive(L, originIndex);
    if (counted)
        hold.GiveTo(view);
    else
        view->object = object;
}

} // namespace

void TypeFunctions::Register(lua_State* L)
{
    if (!L)
        return;
    lua_register(L, "__get_rtti_type", &TypeFunctions::GetRttiType);
    lua_register(L, "__get_type", &TypeFunctions::GetType);
    lua_register(L, "__get_typeex", &TypeFunctions::GetTypeEx);
    lua_register(L, "__cast_unsafe", &TypeFunctions::LuaCastUnsafe);
    lua_register(L, "__const", &TypeFunctions::Const);
    lua_register(L, "__cast", &TypeFunctions::LuaCast);
}

int TypeFunctions::GetType(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top == 0)
        lua_pushstring(L, lua_typename(L, LUA_TNIL));
    else
        PushTypeText(L, top, false);
    return 1;
}

int TypeFunctions::GetTypeEx(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top == 0)
        lua_pushstring(L, lua_typename(L, LUA_TNIL));
    else
        PushTypeText(L, top, true);
    return 1;
}

int TypeFunctions::GetRttiType(lua_State* L)
{
    const int top = lua_gettop(L);
    UserdataHolder* holder = top > 0 ? ToHolder(L, top) : nullptr;
    if (!holder)
        return GetType(L);
    const std::string name = NativeTypeName(holder->genericClass->GetType());
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int TypeFunctions::Const(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top == 0) {
        lua_pushnil(L);
        return 1;
    }
    if (UserdataHolder* holder = ToHolder(L, 1))
        holder->isConst = top == 1 || lua_toboolean(L, 2) ? 1 : 0;
    lua_pushvalue(L, 1);
    return 1;
}

int TypeFunctions::LuaCast(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    UserdataHolder* holder = lua_gettop(L) >= 2 ? ToHolder(L, 1) : nullptr;
    if (!holder) {
        host->ReportError("LuaCast: missings parameters");
        return 0;
    }
    std::string name;
    if (!TargetName(L, name)) {
        host->ReportError("LuaCast: can't retreive target type name");
        return 0;
    }
    GenericClass* target = host->FindClassByLuaName(name);
    if (!target) {
        host->ReportError("LuaCast: can't target generic class for %s", name.c_str());
        return 0;
    }
    // An object an explicit __gc call deleted converts to nothing.
    if (holder->IsGone()) {
        lua_pushnil(L);
        return 1;
    }
    // A cast through a smart pointer is a cast of the object it holds, as its get gives it: the view
    // keeps that object, whatever the pointer holds later.
    int originIndex = 1;
    GenericClass* cls = holder->genericClass;
    void* from = holder->object;
    if (cls->GetType() != target->GetType()) {
        if (UserdataHolder* pointee = cls->PushPointeeOf(host, L, holder)) {
            originIndex = lua_gettop(L);
            cls = pointee->genericClass;
            from = pointee->object;
        }
    }
    void* object = cls->CastTo(host, target->GetType(), from);
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    PushView(L, target, object, holder->isConst != 0, originIndex, true);
    return 1;
}

int TypeFunctions::LuaCastUnsafe(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    const bool light = lua_type(L, 1) == LUA_TLIGHTUSERDATA;
    UserdataHolder* holder = ToHolder(L, 1);
    if (lua_gettop(L) < 2 || (!light && !holder)) {
        host->ReportError("LuaCastUnsafe: missings parameters");
        return 0;
    }
    std::string name;
    if (!TargetName(L, name)) {
        host->ReportError("LuaCastUnsafe: can't retreive target type name");
        return 0;
    }
    GenericClass* target = host->FindClassByLuaName(name);
    if (!target) {
        lua_pushnil(L);
        return 1;
    }
    if (light)
        PushView(L, target, lua_touserdata(L, 1), false, 1, false);
    else
        PushView(L, target, holder->object, holder->isConst != 0, 1, false);
    return 1;
}

} // namespace mluabind
