/*
 * Holds the out-of-line reports of dispatch. A call with no current host goes to the engine log,
 * and a C++ exception goes through the host, with a null message shown as "unknown".
 */
#include "engine/lua/binding/Dispatch.h"

#include "engine/core/Log.h"
#include "engine/lua/Host.h"

namespace mluabind {

void ReportNoCurrentHost()
{
    zq::diag::CLog::Instance().Print("lua", zq::diag::LogError, "a bound call ran with no current Lua host: call ignored");
}

void ReportCppException(CHost* host, const char* what)
{
    host->ReportError("C++ exception in a bound call: %s\n", what ? what : "unknown");
}

} // namespace mluabind
