#pragma once

#include <cstdint>

namespace zq::core {

// Milliseconds of the process's monotonic clock as a 32-bit count that wraps.
uint32_t GetTickCountMs();

} // namespace zq::core
