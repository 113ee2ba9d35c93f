#pragma once

#include <string>

namespace zq::tools {

// The warnings and errors (levels 2 and 3) in the engine's logs, the "*.zqlog" files under the
// folder: what the game that ran there met (a picture that decoded only in part, declarations or a
// pack it refused, a script that failed). A tool that records a run of the game keeps nothing of a
// run that met any. Empty when there is none; otherwise the first line without its time
// ("[channel][level]: message") and how many more there are.
std::string LoggedProblems(const std::string& folder);

} // namespace zq::tools
