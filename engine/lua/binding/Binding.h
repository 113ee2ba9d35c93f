#pragma once

// Everything a registration needs: namespace declarations, class builders (with members,
// properties, constants and operators), free functions, constants, call policies, iterator and
// smart-pointer classes, and calls from the engine into Lua.
#include "engine/lua/Host.h"
#include "engine/lua/binding/AdoptPolicy.h"
#include "engine/lua/binding/CCl.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/lua/binding/FunctionClass.h"
#include "engine/lua/binding/NamespaceDeclaration.h"
#include "engine/lua/binding/RegisterGenericIterator.h"
#include "engine/lua/binding/RegisterPtrTClass.h"
