#pragma once

#include <string>

namespace zq::tools {

// Replaces the file with the bytes, whole or not at all (the old file stays on failure). False, with
// the reason in error, when it cannot.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

} // namespace zq::tools
