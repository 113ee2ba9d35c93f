#pragma once

#include <typeinfo>

struct lua_State;

namespace mluabind {

class GenericClass;

// The class rule of parameters and the pushes of bound objects, independent of the native type.
// nonConst: the parameter admits non-const objects only (non-const references, pointers, values).

// 1 the object is of the class, 2 it converts to it, 3 a temporary can be built from the value,
// NoMatchCost otherwise (3 only with allowImplicit).
int MatchClass(lua_State* L, int index, const std::type_info& type, bool nonConst, int allowImplicit);
// The object (converted to the type), or a temporary built from the value and queued in the current
// host with deleter (a reference-counted temporary holds a counted reference, which the deleter
// releases); null, reported, when the value does not convert. nullable: the parameter is a
// pointer, which takes the null an empty smart pointer converts to; a reference or value reports it.
void* ExtractClass(lua_State* L, int index, const std::type_info& type, bool nonConst, void (*deleter)(void*),
                   bool nullable = false);

// The class record for pushing an object of type; null, with the report of the push kind, when the
// type was never bound.
GenericClass* FindClassForPush(const std::type_info& type, bool byValue);
// A userdata that refers to object without owning it; nil for null. Returns the values pushed.
int PushObjectByPtr(lua_State* L, const std::type_info& type, void* object, bool isConst);
// A userdata that refers to a member inside the object of the userdata at ownerIndex and keeps that
// userdata alive. It holds no counted reference: the member lives as long as its owner.
int PushMemberReference(lua_State* L, const std::type_info& type, void* member, bool isConst, int ownerIndex);

} // namespace mluabind
