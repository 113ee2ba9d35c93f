/*
 * Runs tool commands through the shell and builds their inputs. RunTool puts one shell line
 * together (change into the folder, optionally a file size limit, a timeout, standard error into a
 * scratch folder) and returns the exit status with what was said. ExpectRefused wraps it,
 * comparing the folder's listing before and after, and ExpectRefusals repeats that in a fresh
 * folder per case. The rest write inputs: PNG pictures, texture declarations, files with their
 * folders and the built sample game.
 */
#include "tools/ToolRun.h"

#include "tools/zqfontgen/PngEncoder.h"

#include "support/FolderListing.h"
#include "support/SampleGame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace tooltest {

ToolRun RunTool(const std::string& folder, const std::string& command, bool limit)
{
    const zqtest::TempDir scratch;
    // trap '' XFSZ ignores SIGXFSZ, and the tool inherits that across exec, so a write past the
    // limit fails with "File too large" instead of killing the tool.
    const std::string line = "cd '" + folder + "' && " + (limit ? "trap '' XFSZ && ulimit -f 2 && " : "") +
                             "timeout 60 " + command + " >/dev/null 2>'" + scratch.File("err") + "'";
    const int result = std::system(line.c_str());
    ToolRun run;
    // std::system returns a wait status; a shell ended by a signal gives -1 here, while timeout's
    // kill gives 124.
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.err = zqtest::ReadFile(scratch.File("err"));
    return run;
}

ToolRun ExpectRefused(const std::string& folder, const std::string& command, const std::string& reason, bool limit)
{
    const std::map<std::string, std::string> before = zqtest::FolderListing(folder, false);
    const ToolRun run = RunTool(folder, command, limit);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_EQ(zqtest::FolderListing(folder, false), before);
    return run;
}

void ExpectRefusals(const std::vector<Refusal>& refusals)
{
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const zqtest::TempDir folder;
        refusal.make(folder.Path());
        ExpectRefused(folder.Path(), refusal.command, refusal.reason);
    }
}

std::string Picture(int side, bool checkered)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4, 0xFF);
    // Pixel i lies at row i / side, column i % side, and is clear where their sum is even; with
    // side 2, pixels 0 and 3 are clear, 1 and 2 opaque.
    for (size_t i = 0; checkered && i < rgba.size() / 4; ++i)
        rgba[i * 4 + 3] = (i / side + i % side) % 2 ? 0xFF : 0x00;
    std::string png;
    std::string error;
    EXPECT_TRUE(zq::tools::CPngEncoder::Encode(side, side, rgba, png, error)) << error;
    return png;
}

const char* const kOwnDeclarations =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources >\n<surfaces >\n"
    "<surface path=\"a.png\" width=\"2\" height=\"2\" />\n</surfaces>\n<group id=\"g\" >\n"
    "<image id=\"a\" path=\"a.png\" />\n</group>\n</resources>\n";

std::string Declarations(const std::string& picture)
{
    std::string xml = kOwnDeclarations;
    // Moving past the inserted name keeps a picture name that contains "a.png" from being replaced
    // again; 7 is the length of the quoted "a.png".
    for (size_t at = 0; (at = xml.find("\"a.png\"", at)) != std::string::npos; at += picture.size() + 2)
        xml.replace(at, 7, "\"" + picture + "\"");
    return xml;
}

void Put(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(zqtest::WriteFile(path, bytes));
}

void PutSampleGame(const std::string& folder)
{
    for (const char* name : {"game.xml", "game.pack"})
        Put(folder + "/" + name, zqtest::ReadFile(zqtest::BuiltGameFolder() + "/" + name));
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace tooltest
