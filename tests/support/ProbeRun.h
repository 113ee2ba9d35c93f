#pragma once

#include <string>

namespace zqtest {

// Runs a probe program the build puts beside the test programs (by its name there), through the
// shell, with the words given after it and the shell's prefix before it (an env call, or nothing),
// and answers what it printed; a failed run adds "exit status N", and a probe that cannot be found
// or run is said so.
std::string RunProbe(const std::string& name, const std::string& arguments, const std::string& prefix = "");

// What the decode memory probe (support/DecodeMemoryProbe.cpp) made of a file: whether it read its
// report, whether the decoder made what the file holds, and how far the address space grew meanwhile.
struct DecodeMemoryReport
{
    bool read = false;
    bool decoded = false;
    long grewKiB = -1;
    std::string text; // the probe's output, for a failure's message
};

// Decodes the file as that kind (png, jpg, bmp, ogv-clip, ogv-stream, ogv-sound, sound, sound-stream,
// font) in the probe; with a limit, the decode may grow the address space by that many MiB and no more.
DecodeMemoryReport RunDecodeMemoryProbe(const std::string& kind, const std::string& path, long limitMiB = 0);

// One row of a decode memory table: the bytes, decoded as the kind, give a picture, video or sound or
// are refused (decoded), and grow the address space by between the two figures.
struct DecodeMemoryCase
{
    const char* what;
    const char* kind;
    std::string bytes;
    bool decoded;
    long atLeastKiB;
    long atMostKiB;
};
constexpr long kMiBInKiB = 1024;

// Writes the case's bytes into the folder, runs the probe on them and checks the report (a gtest
// failure, traced with the case's name, for each figure out of place).
void ExpectDecodeMemory(const DecodeMemoryCase& c, const std::string& folder);

} // namespace zqtest
