#include "engine/lua/binding/CallLuaFunction.h"

#include "engine/core/Log.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Host.h"
#include "engine/lua/binding/TemporariesScope.h"

#include <lua.hpp>

#include <string>

namespace mluabind {

namespace {

const char kChannel[] = "lua";

struct CallState {
    const LuaCallRequest* request;
    bool missing = false;
    bool failed = false;
    bool unconvertible = false;
    // The failed call's error text; empty with a type name when the error value has no text.
    std::string errorText;
    const char* errorType = nullptr;
};

int CallProtected(lua_State* L)
{
    auto* state = static_cast<CallState*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    const LuaCallRequest& request = *state->request;
    if (request.takeArguments)
        request.takeArguments(request.context);
    if (!CHost::PushGlobalByPath(L, request.name.c_str())) {
        state->missing = true;
        return 0;
    }
    const int count = request.pushArguments(L, request.context);
    if (lua_pcall(L, count, request.wantsResult ? 1 : 0, 0) != 0) {
        state->failed = true;
        // A number has a text form too; anything else (nil, true, a table) has none.
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            state->errorText.assign(text, length);
        } else {
            state->errorType = luaL_typename(L, -1);
        }
        return 0;
    }
    if (request.wantsResult) {
        TemporariesScope scope(request.host);
        if (!request.convertResult(L, lua_gettop(L), request.context))
            state->unconvertible = true;
    }
    return 0;
}

struct ReportState {
    CHost* host;
    const char* text;
};

int ReportProtected(lua_State* L)
{
    auto* state = static_cast<ReportState*>(lua_touserdata(L, 1));
    state->host->ReportError("%s", state->text);
    return 0;
}

// The engine is not inside a protected call: a bare host's report, which raises, is caught here and
// logged instead.
void Report(CHost* host, lua_State* L, const std::string& text)
{
    ReportState state{host, text.c_str()};
    const int top = lua_gettop(L);
    if (lua_cpcall(L, &ReportProtected, &state) != 0)
        zq::diag::CLog::Instance().PrintText(kChannel, zq::diag::LogError, text.c_str());
    lua_settop(L, top);
}

} // namespace

bool RunLuaCall(const LuaCallRequest& request)
{
    CHost* host = request.host;
    lua_State* L = host ? host->GetLuaState() : nullptr;
    if (!L)
        return false;
    // Each host limits only its own nesting: handlers that have the engine call handlers in other
    // hosts would nest across them until the native stack overflows.
    if (CurrentLuaStack::Instance().IsFull()) {
        Report(host, L, "Lua hosts nested too deeply (" + std::to_string(CurrentLuaStack::kMaxNesting) +
                            " levels): " + request.name + " not called");
        return false;
    }
    const int top = lua_gettop(L);
    CallState state;
    state.request = &request;
    PushCurrentLua(host);
    const int status = lua_cpcall(L, &CallProtected, &state);
    std::string raised;
    if (status != 0) {
        // Converting an argument or the result raised (a bare host's report, or no memory).
        const char* text = lua_tostring(L, -1);
        raised = text ? text : "error without a text";
    }
    lua_settop(L, top);
    if (state.missing) {
        Report(host, L, std::string("CallLuaFunction: error - can't find function ") + request.name + ".");
    } else if (state.failed && state.errorType) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning,
                                         "CallLuaFunction: %s failed with a %s value", request.name.c_str(),
                                         state.errorType);
    } else if (state.failed) {
        Report(host, L, state.errorText);
    } else if (state.unconvertible) {
        Report(host, L, "CallLuaFunction: return value can't be converted to desired type.");
    } else if (status != 0) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "CallLuaFunction: %s: %s",
                                         request.name.c_str(), raised.c_str());
    }
    PopCurrentLua();
    return status == 0 && !state.missing && !state.failed && !state.unconvertible;
}

} // namespace mluabind
