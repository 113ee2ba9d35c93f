#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tooltest {

struct ToolRun {
    int status = -1;
    std::string err;
};

// The command in the folder, bounded in time: a tool that blocks is killed (status 124). What it
// says goes to a folder of its own, so the tool's folder holds only what the tool left. A limit makes
// every write past the file's first KiB fail as on a full disk ("File too large"), for the tool and
// what it starts.
ToolRun RunTool(const std::string& folder, const std::string& command, bool limit = false);

// Runs the command in the folder (with the limit, as RunTool) and expects it refused: status 1, the
// reason on its standard error and the folder as it was. What it said, for more checks.
ToolRun ExpectRefused(const std::string& folder, const std::string& command, const std::string& reason,
                      bool limit = false);

// A tool that must be refused: the folder it runs in, made afresh, its command and the reason.
struct Refusal {
    const char* what;
    std::function<void(const std::string& folder)> make;
    std::string command;
    const char* reason;
};

// ExpectRefused for each, in a fresh folder.
void ExpectRefusals(const std::vector<Refusal>& refusals);

// A PNG picture, 2 x 2 and white unless said otherwise; a checkered one has every other pixel clear.
std::string Picture(int side = 2, bool checkered = false);

// Texture declarations of one surface and one image, both of the picture "a.png".
extern const char* const kOwnDeclarations;
// The same declarations of another picture, named as given.
std::string Declarations(const std::string& picture);

// Makes a file with its folders.
void Put(const std::string& path, const std::string& bytes);

// The sample game as a folder of its own: its game.xml and its game.pack, which holds all else it reads.
void PutSampleGame(const std::string& folder);

// The path in single quotes, for a command line.
std::string Quoted(const std::string& path);

} // namespace tooltest
