#pragma once

#include <cstddef>

namespace zq::tools {

// Every tool's main: descriptors 0, 1 and 2 the tool was started without are opened on /dev/null
// (see platform::OpenStandardStreams), writes past the limit on file sizes fail as on a full disk
// (see platform::FailWritesPastFileSizeLimit), then the tool runs, then what it printed is flushed
// and standard output closed. A tool whose output could not be written whole (a full disk, a file
// size limit, a closed pipe) says so with the system's reason and ends with 1, even where it had
// nothing else to report, and also where the files it writes are in place: a listing cut short is
// no listing.
int RunMain(const char* name, int argc, char** argv, int (*body)(int argc, char** argv));

// What a tool prints on its standard output goes through these: the reason of the first write that
// fails is kept for RunMain to tell (the stream itself only remembers that one failed).
void PrintOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteOutput(const void* data, std::size_t size);

} // namespace zq::tools
