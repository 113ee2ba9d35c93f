// Where the data tools write: a path on a tool's command line starts at the folder the tool runs in,
// whatever game folder it reads; only a default output lies in the game folder.

#include "tools/ToolRun.h"

#include "support/FolderListing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

// Each tool runs in the folder "run" beside the game folders "game" and "sample" (the sample game,
// which zqshot runs), whose own files are named as the output; the file lands where the command line
// says, and the game folders stay as they were.
TEST(ToolOutputs, AnOutputIsAPathFromTheFolderTheToolRunsIn)
{
    const std::string alpha = tooltest::Quoted(ZQ_ALPHA_TOOL) + " ../game ";
    const std::string pack = tooltest::Quoted(ZQ_PACK_TOOL) + " build ../game ";
    const std::string shot = tooltest::Quoted(ZQ_SHOT_TOOL) + " menu ../sample ";
    zqtest::TempDir root;
    const struct {
        const char* what;
        std::string command;
        const char* written; // where, under the folder holding "run" and "game"
    } cases[] = {
        {"zqalpha, a name", alpha + "cache.bin", "run/cache.bin"},
        {"zqalpha, the name after ./", alpha + "./cache.bin", "run/cache.bin"},
        {"zqalpha, the name of the game's game.xml", alpha + "game.xml", "run/game.xml"},
        {"zqalpha, the path of the game's declarations", alpha + "properties/resources.xml",
         "run/properties/resources.xml"},
        {"zqalpha, a subfolder", alpha + "sub/cache.bin", "run/sub/cache.bin"},
        {"zqalpha, a subfolder after a backslash", alpha + "'sub\\cache.bin'", "run/sub/cache.bin"},
        {"zqalpha, game.xml after .\\", alpha + "'.\\game.xml'", "run/game.xml"},
        {"zqalpha, an absolute path", alpha + tooltest::Quoted(root.File("run/sub/abs.bin")), "run/sub/abs.bin"},
        {"zqpack, the name of the game's game.xml", pack + "game.xml", "run/game.xml"},
        {"zqshot, a subfolder after a backslash", shot + "'sub\\game.xml'", "run/sub/game.xml"},
    };
    tooltest::Put(root.File("game/game.xml"), "<?xml version=\"1.0\"?>\n<game/>\n");
    tooltest::Put(root.File("game/properties/resources.xml"), tooltest::kOwnDeclarations);
    tooltest::Put(root.File("game/a.png"), tooltest::Picture(8, true));
    // The cache as the tool writes it by default, into the game folder.
    const tooltest::ToolRun first = tooltest::RunTool(root.File("game"), tooltest::Quoted(ZQ_ALPHA_TOOL));
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string cache = zqtest::ReadFile(root.File("game/properties/texturesalpha.bindump"));
    ASSERT_FALSE(cache.empty());
    tooltest::PutSampleGame(root.File("sample"));
    const std::map<std::string, std::string> game = zqtest::FolderListing(root.File("game"), false);
    const std::map<std::string, std::string> sample = zqtest::FolderListing(root.File("sample"), false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root.File("run"));
        std::filesystem::create_directories(root.File("run/sub"));
        std::filesystem::create_directories(root.File("run/properties"));
        const tooltest::ToolRun run = tooltest::RunTool(root.File("run"), c.command);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(zqtest::FolderListing(root.File("game"), false), game);
        EXPECT_EQ(zqtest::FolderListing(root.File("sample"), false), sample);
        const std::string written = zqtest::ReadFile(root.File(c.written));
        if (c.command.rfind(alpha, 0) == 0)
            EXPECT_EQ(written, cache);
        else
            EXPECT_FALSE(written.empty());
        // Nothing else: the run folder holds its two folders and the output.
        std::map<std::string, std::string> others = zqtest::FolderListing(root.File("run"), false);
        others.erase(std::string(c.written).substr(4));
        EXPECT_EQ(others.size(), 2u);
    }
}
