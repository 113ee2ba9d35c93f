#pragma once

#include <cstdint>
#include <string>

namespace gametest {

// Writes an opaque grey PNG picture of that size; false when it could not be written.
bool WriteLogo(const std::string& path, uint32_t width, uint32_t height);

} // namespace gametest
