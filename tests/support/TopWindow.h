#pragma once

#include <string>

namespace zqtest {

// The width of a shown top-level window of the title on the X display, 0 when there is none (or no
// display). Kept out of the test programs: the X headers' macros clash with the engine's names.
int TopWindowWidth(const std::string& display, const std::string& title);

} // namespace zqtest
