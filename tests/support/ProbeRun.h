#pragma once

#include <string>

namespace zqtest {

// Runs a probe program the build puts beside the test programs (by its name there), through the
// shell, with the words given after it and the shell's prefix before it (an env call, or nothing),
// and answers what it printed; a failed run adds "exit status N", and a probe that cannot be found
// or run is said so.
std::string RunProbe(const std::string& name, const std::string& arguments, const std::string& prefix = "");

} // namespace zqtest
