#pragma once

#include <string>

namespace zq::tools {

// The errors (level 3) and the picture decoders' warnings (level 2 on "imagelib") in the engine's
// logs, the "*.zqlog" files under the folder: what the game that ran there met (a picture that
// decoded only in part or not at all, declarations or a pack it refused, a script that failed). A
// tool that records a run of the game keeps nothing of a run that met any. Other warnings tell of
// the machine, not of the game's files (an allocator that keeps no freed memory under a sanitizer).
// Lines the game's log (this process's) could not write to its file are a problem too, first: a
// full disk or a file size limit may have taken an error with them. Empty when there is none;
// otherwise the first line without its time ("[channel][level]: message") and how many more there
// are.
std::string LoggedProblems(const std::string& folder);

// Why a tool that ran the game keeps nothing of the run: what the game logged ("the game logged
// [quest][3]: quest cache: damaged name ...; nothing written"), which tells why the run went wrong
// when it did, else the tool's own finding of what went wrong ("the level house did not start").
// Empty when there is neither.
std::string WhyTheRunIsNotKept(const std::string& folder, const std::string& finding);

} // namespace zq::tools
