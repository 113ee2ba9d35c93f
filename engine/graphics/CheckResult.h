#pragma once

#include "engine/platform/gfx/GfxTypes.h"

namespace zq::graphics {

// The one test every device result goes through: false for success; for a failure the line
// "<operation> failed, result: <hex>" on channel "graphics" at the level, and true.
bool CheckResult(platform::gfx::Result result, const char* operation, int level);

} // namespace zq::graphics
