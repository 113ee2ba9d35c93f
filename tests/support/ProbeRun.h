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

// Decodes the file as that kind (png, jpg, bmp, ogv-clip, ogv-stream, sound) in the probe; with a
// limit, the decode may grow the address space by that many MiB and no more.
DecodeMemoryReport RunDecodeMemoryProbe(const std::string& kind, const std::string& path, long limitMiB = 0);

} // namespace zqtest
