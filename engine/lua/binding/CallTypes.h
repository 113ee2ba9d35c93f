#pragma once

struct lua_State;

namespace mluabind {

class CHost;
class SmallString;

// Costs of fitting Lua values to parameters: 1 exact, 2 after a conversion, 3 through a temporary
// object; a candidate costs the product over its parameters.
constexpr int NoMatchCost = 1000000;

// cost = matcher(L, first, required, allowImplicit). required 0: the values from first to the top
// are exactly the arguments. required n > 0: at least n values exist from first and the candidate
// takes at most n; values past its parameters are ignored.
using MatcherFunction = int (*)(lua_State* L, int first, int required, int allowImplicit);
// The parameter types joined with ", ".
using SignatureFunction = void (*)(SmallString& out, CHost* host);
// A new object built from the values from first on; the caller owns it.
using CreatorFunction = void* (*)(CHost* host, lua_State* L, int first);

} // namespace mluabind
