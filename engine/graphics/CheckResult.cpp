/*
 * Turns a device result into a failure flag: a negative result is logged with its bits in hex, and
 * zero or above passes.
 */
#include "engine/graphics/CheckResult.h"

#include "engine/core/Log.h"

namespace zq::graphics {

bool CheckResult(platform::gfx::Result result, const char* operation, int level)
{
    if (result >= 0)
        return false;
    diag::CLog::Instance().Print("graphics", level, "%s failed, result: %x", operation,
                                 static_cast<unsigned>(result));
    return true;
}

} // namespace zq::graphics
