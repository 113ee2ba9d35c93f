#include "engine/luaapi/LuaTreeEventHandler.h"

#include "engine/core/Log.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"

#include <lua.hpp>

#include <optional>
#include <tuple>

namespace zq::lua {

namespace {

using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;

using mluabind::ObjectHold;

struct Call {
    CTreeWidget* tree;
    int event;
    CNode* node;
    CNode* other;
    bool answer = false;
    // The tree and the nodes as the handler's userdata are to hold them, taken before anything
    // touches Lua (see LuaCallRequest::takeArguments).
    std::optional<std::tuple<ObjectHold, ObjectHold, ObjectHold>> taken;
};

void TakeArguments(void* context)
{
    Call& call = *static_cast<Call*>(context);
    call.taken.emplace(mluabind::ArgumentTraits<CTreeWidget*>::Take(call.tree),
                       mluabind::ArgumentTraits<CNode*>::Take(call.node),
                       mluabind::ArgumentTraits<CNode*>::Take(call.other));
}

int PushArguments(lua_State* L, void* context)
{
    Call& call = *static_cast<Call*>(context);
    auto& [tree, node, other] = *call.taken;
    // An object the host cannot show (its class is not bound there) is reported and passed as nil.
    auto push = [L](ObjectHold& taken) {
        if (taken.Push(L) != 1)
            lua_pushnil(L);
    };
    push(tree);
    lua_pushnumber(L, call.event);
    push(node);
    push(other);
    return 4;
}

// A boolean is the answer; a number answers true unless it is 0. Anything else does not convert.
bool ConvertResult(lua_State* L, int index, void* context)
{
    Call& call = *static_cast<Call*>(context);
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        call.answer = lua_toboolean(L, index) != 0;
        return true;
    case LUA_TNUMBER:
        call.answer = lua_tonumber(L, index) != 0;
        return true;
    default:
        return false;
    }
}

} // namespace

LuaTreeEventHandler::LuaTreeEventHandler(const std::string& hostName, const std::string& functionName)
    : m_HostName(hostName), m_FunctionName(functionName)
{
}

bool LuaTreeEventHandler::operator()(CTreeWidget& tree, CTreeWidget::Events event, CNode& node, CNode* other) const
{
    CLua* host = CLua::GetLua(m_HostName);
    if (!host || !host->GetLuaState()) {
        diag::CLog::Instance().Print("lua", diag::LogError,
                                     "Tree event handler %s: no Lua host '%s' any more, the event is refused",
                                     m_FunctionName.c_str(), m_HostName.c_str());
        return false;
    }
    Call call{&tree, static_cast<int>(event), &node, other, false, std::nullopt};
    // The function may replace the tree's handler, which destroys this object mid-call: nothing of it
    // is read after the call (the request owns the name).
    mluabind::LuaCallRequest request{host, m_FunctionName, true, &TakeArguments, &PushArguments, &ConvertResult, &call};
    // A failed call or an unconvertible result was reported by the call itself.
    return mluabind::RunLuaCall(request) && call.answer;
}

} // namespace zq::lua
