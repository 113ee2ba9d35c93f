#pragma once

#include <cstdint>
#include <string>

namespace zqtest {

// The sample game's folder the build makes next to the test programs: build/<preset>/game.
std::string BuiltGameFolder();

// Two packed colours within tolerance on each of red, green and blue (alpha is not compared).
bool NearRgb(uint32_t a, uint32_t b, int tolerance);

} // namespace zqtest
