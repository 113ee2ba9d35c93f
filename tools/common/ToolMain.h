#pragma once

namespace zq::tools {

// Every tool's main: writes past the limit on file sizes fail as on a full disk (see
// platform::FailWritesPastFileSizeLimit), then the tool runs, then what it printed is flushed and
// standard output closed. A tool whose output could not be written whole (a full disk, a file size
// limit, a closed terminal) says so with the system's reason and ends with 1, even where it had
// nothing else to report: a listing cut short is no listing.
int RunMain(const char* name, int argc, char** argv, int (*body)(int argc, char** argv));

} // namespace zq::tools
