// Where the data tools write: a path on a tool's command line starts at the folder the tool runs in,
// whatever game folder it reads; only a default output lies in the game folder.

#include "tools/ToolRun.h"

#include "support/FolderListing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// An output whose folders are not there yet, which the early check lets through as folders that can
// be made, is written into them, made then: zqpvr, zqalpha, zqpack and zqshot make them as the tools
// that write several files do. A write that fails there (past a file size limit) leaves none of them.
TEST(ToolOutputs, MissingOutputFoldersAreMadeAndGoAgainWithAWriteThatFails)
{
    zqtest::TempDir root;
    tooltest::Put(root.File("game/game.xml"), "<?xml version=\"1.0\"?>\n<game/>\n");
    tooltest::Put(root.File("game/properties/resources.xml"), tooltest::kOwnDeclarations);
    tooltest::Put(root.File("game/a.png"), tooltest::Picture(64, true));
    // More than the limit lets through, for the pack.
    tooltest::Put(root.File("game/more.bin"), std::string(4096, 'm'));
    tooltest::PutSampleGame(root.File("sample"));
    const struct {
        const char* what;
        std::string command;
        bool limit;
        const char* error; // of a write that fails
    } cases[] = {
        {"zqpvr", tooltest::Quoted(ZQ_PVR_TOOL) + " ../game/a.png new/deeper/a.pvr", false, ""},
        {"zqalpha", tooltest::Quoted(ZQ_ALPHA_TOOL) + " ../game new/deeper/alpha.bin", false, ""},
        {"zqpack", tooltest::Quoted(ZQ_PACK_TOOL) + " build ../game new/deeper/game.pack", false, ""},
        {"zqshot", tooltest::Quoted(ZQ_SHOT_TOOL) + " menu ../sample new/deeper/shot.png", false, ""},
        {"zqpvr past the limit", tooltest::Quoted(ZQ_PVR_TOOL) + " ../game/a.png new/deeper/a.pvr", true,
         "zqpvr: cannot write new/deeper/a.pvr: File too large"},
        {"zqpack past the limit", tooltest::Quoted(ZQ_PACK_TOOL) + " build ../game new/deeper/game.pack", true,
         "zqpack: cannot write new/deeper/game.pack: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root.File("run"));
        std::filesystem::create_directories(root.File("run"));
        const tooltest::ToolRun run = tooltest::RunTool(root.File("run"), c.command, c.limit);
        const std::map<std::string, std::string> left = zqtest::FolderListing(root.File("run"), false);
        if (c.limit) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_TRUE(left.empty()) << left.begin()->first;
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(left.size(), 3u) << run.err;
        EXPECT_EQ(std::prev(left.end())->first.rfind("new/deeper/", 0), 0u) << std::prev(left.end())->first;
        EXPECT_GT(std::prev(left.end())->second.size(), 0u);
    }
}

// The sample's icon and sounds go into the game folder whole or not at all: past a file size limit
// the earlier files stay as they were, and nothing else is left there; otherwise all are written.
TEST(ToolOutputs, TheSamplesIconAndSoundsAreWrittenWholeOrNotAtAll)
{
    const struct {
        const char* what;
        std::string command;
        const char* reason; // past the limit
        std::vector<std::string> written;
    } cases[] = {
        {"zqicon", tooltest::Quoted(ZQ_ICON_TOOL) + " game", "zqicon: cannot write game/icon.bmp: File too large",
         {"icon.bmp"}},
        {"zqsoundgen", tooltest::Quoted(ZQ_SOUNDGEN_TOOL) + " game", ": File too large",
         {"sounds/music_theme.ogg", "sounds/click.wav", "sounds/pick_up.wav", "sounds/scene_open.wav",
          "sounds/dig.wav", "sounds/chest_open.wav", "sounds/minigame_win.wav", "sounds/voice_welcome.ogg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir folder;
        tooltest::Put(folder.File("game/icon.bmp"), "earlier icon");
        tooltest::Put(folder.File("game/sounds/music_theme.ogg"), "earlier theme");
        tooltest::Put(folder.File("game/sounds/click.wav"), "earlier click");
        tooltest::ExpectRefused(folder.Path(), c.command, c.reason, true);

        const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), c.command);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& name : c.written) {
            const std::string bytes = zqtest::ReadFile(folder.File("game/" + name));
            EXPECT_GT(bytes.size(), 1024u) << name;
            const std::string magic = name.back() == 'p' ? "BM" : name.back() == 'g' ? "OggS" : "RIFF";
            EXPECT_EQ(bytes.substr(0, magic.size()), magic) << name;
        }
    }
}

// A limit on the size of files set in the shell (here by util-linux's prlimit, SIGXFSZ at its
// default action, as a shell with "ulimit -f" leaves it) fails the write of an output past it as a
// full disk does: the tool says so and ends with status 1, nothing written and no temporary file
// left, where SIGXFSZ had ended it with status 153 and not a word.
TEST(ToolOutputs, AFileSizeLimitFailsAWriteInsteadOfEndingTheTool)
{
    const std::string limit = "prlimit --fsize=1024 ";
    const std::string font = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    const std::vector<std::string> commands = {
        tooltest::Quoted(ZQ_PVR_TOOL) + " a.png out.pvr",
        tooltest::Quoted(ZQ_PACK_TOOL) + " build data out.pack",
        tooltest::Quoted(ZQ_FONT_TOOL) + " --font '" + font + "' --size 16 --name f --out fonts",
        tooltest::Quoted(ZQ_ALPHA_TOOL) + " sample alpha.bin",
        tooltest::Quoted(ZQ_QUEST_TOOL) + " sample",
        tooltest::Quoted(ZQ_GALLERY_ART_TOOL) + " game",
        tooltest::Quoted(ZQ_ICON_TOOL) + " game",
        tooltest::Quoted(ZQ_SOUNDGEN_TOOL) + " game",
        tooltest::Quoted(ZQ_SHOT_TOOL) + " menu sample shot.png",
        tooltest::Quoted(ZQ_PLAYTHROUGH_TOOL) + " sample rec",
    };
    zqtest::TempDir folder;
    tooltest::Put(folder.File("a.png"), tooltest::Picture(64));
    tooltest::Put(folder.File("data/a.bin"), std::string(4096, 'a'));
    std::filesystem::create_directories(folder.File("game"));
    tooltest::PutSampleGame(folder.File("sample"));
    const auto earlier = std::signal(SIGXFSZ, SIG_DFL);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        tooltest::ExpectRefused(folder.Path(), limit + command, "File too large");
    }
    std::signal(SIGXFSZ, earlier);
}

// The test card is its log: one the disk does not take whole (here past a file size limit of 300
// bytes, set by util-linux's prlimit) ends zqcard with the reason, where it had said nothing.
TEST(ToolOutputs, TheTestCardSaysWhyItsLogCannotBeWritten)
{
    zqtest::TempDir folder;
    const tooltest::ToolRun run = tooltest::RunTool(
        folder.Path(), "prlimit --fsize=300 " + tooltest::Quoted(ZQ_CARD_TOOL) + " card", true);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("zqcard: cannot write "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("card/log.zqlog: File too large"), std::string::npos) << run.err;
    EXPECT_EQ(tooltest::RunTool(folder.Path(), tooltest::Quoted(ZQ_CARD_TOOL) + " card").status, 0);
}

// What a tool prints is an output too: a listing or a packed file that a full disk, a file size limit
// or a closed pipe cut short (or took whole) ends the tool with status 1 and the system's reason,
// where it ended 0 with an empty or partial file, or ended 1 without a word or with a reason made up.
// A file longer than the stream's buffer is written past it, where the stream keeps no reason.
TEST(ToolOutputs, AToolWhoseStandardOutputCannotBeWrittenSaysWhy)
{
    const std::string pack = tooltest::Quoted(ZQ_PACK_TOOL);
    const auto inShell = [](const std::string& command) { return "sh -c \"" + command + "\""; };
    const std::string large = pack + " cat sample/game.pack fonts/hint_font_18.png";
    const struct {
        const char* what;
        std::string command;
        bool limit;
        const char* reason;
    } cases[] = {
        {"a listing to a full disk", inShell(pack + " list sample/game.pack > /dev/full"), false,
         "zqpack: cannot write standard output: No space left on device"},
        {"a listing past a file size limit", inShell(pack + " list sample/game.pack > list.txt"), true,
         "zqpack: cannot write standard output: File too large"},
        {"a packed file to a full disk", inShell(pack + " cat sample/game.pack game.xml > /dev/full"), false,
         "zqpack: cannot write standard output: No space left on device"},
        {"a large packed file to a full disk", inShell(large + " > /dev/full"), false,
         "zqpack: cannot write standard output: No space left on device"},
        {"a large packed file past a file size limit", inShell(large + " > large.png"), true,
         "zqpack: cannot write standard output: File too large"},
        {"a large packed file into a closed pipe, SIGPIPE ignored",
         "bash -o pipefail -c \"trap '' PIPE; " + large + " | true\"", false,
         "zqpack: cannot write standard output: Broken pipe"},
        {"the test card to a full disk", inShell(tooltest::Quoted(ZQ_CARD_TOOL) + " card > /dev/full"), false,
         "zqcard: cannot write standard output: No space left on device"},
    };
    zqtest::TempDir folder;
    tooltest::PutSampleGame(folder.File("sample"));
    // The sample's listing is longer than the limit's KiB, so the limit cuts it.
    const tooltest::ToolRun whole =
        tooltest::RunTool(folder.Path(), inShell(pack + " list sample/game.pack > list.txt"));
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GT(std::filesystem::file_size(folder.File("list.txt")), 1024u);
    // The large file is longer than the stream's buffer.
    ASSERT_EQ(tooltest::RunTool(folder.Path(), inShell(large + " > large.png")).status, 0);
    ASSERT_GT(std::filesystem::file_size(folder.File("large.png")), 65536u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), c.command, c.limit);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

// A tool started with its standard output closed finds it open on /dev/null: what it prints goes
// nowhere, and the first file it opens does not take its place. The test card's log had got the card
// printed into it, and a tool that prints a line after its files had ended 1 ("Bad file descriptor").
TEST(ToolOutputs, AToolStartedWithItsStandardOutputClosedKeepsItOutOfItsFiles)
{
    const std::string font = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    const struct {
        const char* what;
        std::string command;
        // A file the tool writes and a line it must hold once; none when null.
        const char* file;
        const char* once;
    } cases[] = {
        {"zqcard", tooltest::Quoted(ZQ_CARD_TOOL) + " card", "card/log.zqlog", "zqcard started"},
        {"zqicon", tooltest::Quoted(ZQ_ICON_TOOL) + " game", nullptr, nullptr},
        {"zqfontgen", tooltest::Quoted(ZQ_FONT_TOOL) + " --font '" + font + "' --size 16 --name f --out fonts",
         nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir folder;
        std::filesystem::create_directories(folder.File("game"));
        const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), "sh -c \"" + c.command + " >&-\"");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        if (c.file) {
            const std::string written = zqtest::ReadFile(folder.File(c.file));
            EXPECT_NE(written.find(c.once), std::string::npos) << written;
            EXPECT_EQ(written.find(c.once), written.rfind(c.once)) << written;
        }
    }
}
