#include "engine/lua/binding/Dispatch.h"

#include "engine/core/Log.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Host.h"

namespace mluabind {

CHost* CurrentHostForCall()
{
    CHost* host = GetCurrentLua();
    if (!host)
        zq::diag::CLog::Instance().Print("lua", zq::diag::LogError,
                                          "a bound call ran with no current Lua host: call ignored");
    return host;
}

void ReportCppException(CHost* host, const char* what)
{
    host->ReportError("C++ exception in a bound call: %s\n", what ? what : "unknown");
}

} // namespace mluabind
