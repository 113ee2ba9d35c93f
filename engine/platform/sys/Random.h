#pragma once

#include <cstddef>

namespace zq::platform {

// Fills the buffer from the system's cryptographic random source. False when it cannot.
bool ReadRandomBytes(void* buffer, std::size_t size);

} // namespace zq::platform
