#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zqtest {

// What a fuzz target's check makes of one input: accepted or refused.
using InputCheck = bool (*)(const uint8_t* data, std::size_t size);

struct KeptInputCounts {
    int valid = 0;
    int invalid = 0;
};

// The folder tests/data/<folder> of the source tree.
std::string TestDataPath(const std::string& folder);

// Runs every file of tests/data/<folder> (fuzzing seeds, and inputs that once crashed) through the
// check: a file named valid-* must be accepted, any other refused. Returns how many of each there
// were.
KeptInputCounts ReplayKeptInputs(const std::string& folder, InputCheck check);

} // namespace zqtest
