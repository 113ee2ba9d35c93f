// The data tools on inputs that are not what they expect: a folder or a FIFO where a file is read ends
// the tool with its reason and status 1 (not an abort, not a hang), and the gallery's art leaves a
// declarations file it cannot read or that the engine would refuse as it is.

#include "tools/zqpack/PackBuilder.h"
#include "tools/zqrun/GalleryArt.h"

#include "tools/ToolRun.h"

#include "support/AsPlayer.h"
#include "support/FolderListing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

TEST(ToolInputs, AFolderOrAFifoWhereAFileIsReadEndsTheToolWithItsReason)
{
    const std::string font = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    const struct {
        const char* what;
        const char* path;  // made as a folder or a FIFO in the tool's folder
        std::string command;
    } cases[] = {
        {"zqpvr's picture", "in.png", tooltest::Quoted(ZQ_PVR_TOOL) + " in.png out.pvr"},
        {"zqpack list's pack", "game.pack", tooltest::Quoted(ZQ_PACK_TOOL) + " list game.pack"},
        {"zqpack cat's pack", "game.pack", tooltest::Quoted(ZQ_PACK_TOOL) + " cat game.pack a.txt"},
        {"zqfontgen's font", "font.ttf",
         tooltest::Quoted(ZQ_FONT_TOOL) + " --font font.ttf --size 12 --name f --out out"},
        {"zqfontgen's fonts.xml", "decl/fonts.xml",
         tooltest::Quoted(ZQ_FONT_TOOL) + " --font '" + font + "' --size 12 --name f --out out --declarations decl"},
        {"zqgalleryart's resources.xml", "game/properties/resources.xml", tooltest::Quoted(ZQ_GALLERY_ART_TOOL) + " game"},
    };
    for (const auto& c : cases) {
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fifo ? " as a FIFO" : " as a folder"));
            zqtest::TempDir folder;
            const std::filesystem::path path = folder.File(c.path);
            std::filesystem::create_directories(path.parent_path());
            if (fifo)
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            else
                std::filesystem::create_directories(path);
            const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), c.command);
            EXPECT_EQ(run.status, 1) << run.err;
            const std::string reason = fifo ? ": not a regular file" : ": is a folder";
            EXPECT_NE(run.err.find("cannot read " + std::string(c.path) + reason), std::string::npos) << run.err;
        }
    }
}

// A tool whose output would be one of its inputs, named as it is, spelt otherwise, or reached by a
// hard or a symbolic link, writes nothing, says which input it is and ends with status 1: the folder
// is as it was. A tool that reads a whole game folder writes nothing into it.
TEST(ToolInputs, AnOutputThatIsOneOfTheToolsInputsIsRefusedAndNothingIsWritten)
{
    namespace fs = std::filesystem;
    using tooltest::Put;
    const std::string font = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    const std::string pvr = tooltest::Quoted(ZQ_PVR_TOOL);
    const std::string alpha = tooltest::Quoted(ZQ_ALPHA_TOOL);
    const std::string fontgen = tooltest::Quoted(ZQ_FONT_TOOL) + " --font '" + font + "' --size 12";
    const std::string pack = tooltest::Quoted(ZQ_PACK_TOOL);
    const std::string shot = tooltest::Quoted(ZQ_SHOT_TOOL);
    // A picture "in.png", and a game folder whose declarations name the picture "a.png".
    const auto picture = [](const std::string& d) { Put(d + "/in.png", tooltest::Picture()); };
    const auto game = [](const std::string& d) {
        Put(d + "/game/properties/resources.xml", tooltest::kOwnDeclarations);
        Put(d + "/game/a.png", tooltest::Picture());
    };
    tooltest::ExpectRefusals({
        {"zqpvr, the same name", picture, pvr + " in.png in.png", "in.png would overwrite its input in.png"},
        {"zqpvr, spelt otherwise",
         [&](const std::string& d) {
             picture(d);
             fs::create_directories(d + "/sub");
         },
         pvr + " in.png sub/../in.png", "sub/../in.png would overwrite its input in.png"},
        {"zqpvr, a hard link",
         [&](const std::string& d) {
             picture(d);
             fs::create_hard_link(d + "/in.png", d + "/out.pvr");
         },
         pvr + " in.png out.pvr", "out.pvr would overwrite its input in.png"},
        {"zqpvr, a symbolic link",
         [&](const std::string& d) {
             picture(d);
             fs::create_symlink("in.png", d + "/out.pvr");
         },
         pvr + " in.png out.pvr", "out.pvr would overwrite its input in.png"},
        {"zqpvr, a backslash for the separator",
         [](const std::string& d) { Put(d + "/sub/in.png", tooltest::Picture()); },
         pvr + " 'sub\\in.png' sub/in.png", "sub/in.png would overwrite its input sub\\in.png"},
        {"zqalpha, the declarations", game, alpha + " game game/properties/resources.xml",
         "game/properties/resources.xml would overwrite its input game/properties/resources.xml"},
        {"zqalpha, a picture spelt otherwise", game, alpha + " game ./game/../game/a.png",
         "./game/../game/a.png would overwrite its input game/a.png"},
        {"zqalpha, a picture the declarations name with a backslash",
         [](const std::string& d) {
             Put(d + "/game/properties/resources.xml", tooltest::Declarations("img\\a.png"));
             Put(d + "/game/img/a.png", tooltest::Picture());
         },
         alpha + " game game/img/a.png", "game/img/a.png would overwrite its input game/img\\a.png"},
        {"zqalpha, the game's pack",
         [](const std::string& d) {
             fs::create_directories(d + "/game");
             zq::tools::CPackBuilder builder;
             ASSERT_TRUE(builder.AddFile("properties/resources.xml", tooltest::kOwnDeclarations));
             ASSERT_TRUE(builder.AddFile("a.png", tooltest::Picture()));
             ASSERT_TRUE(builder.Write(d + "/game/game.pack")) << builder.GetError();
         },
         alpha + " game game/game.pack", "game/game.pack would overwrite its input game/game.pack"},
        {"zqfontgen, a font named fonts", [](const std::string&) {}, fontgen + " --name fonts --out out",
         "out/fonts.xml would overwrite its input out/fonts.xml"},
        {"zqfontgen, a font named resources beside its declarations",
         [](const std::string& d) { fs::create_directories(d + "/out"); },
         fontgen + " --name resources --out out --declarations ./out/",
         "out/resources.xml would overwrite its input ./out//resources.xml"},
        {"zqgalleryart, a picture linked to the declarations",
         [](const std::string& d) {
             Put(d + "/game/properties/resources.xml", tooltest::kOwnDeclarations);
             fs::create_directories(d + "/game/gallery");
             fs::create_symlink("../properties/resources.xml", d + "/game/gallery/gallery_button.png");
         },
         tooltest::Quoted(ZQ_GALLERY_ART_TOOL) + " game",
         "game/gallery/gallery_button.png would overwrite its input game/properties/resources.xml"},
        {"zqquest, a quest file linked to the cache's name",
         [](const std::string& d) {
             Put(d + "/game/properties/quest.bindump",
                 "<?xml version=\"1.0\"?>\n<Quest><level id=\"a\"><scene id=\"s\"/></level></Quest>");
             fs::create_symlink("quest.bindump", d + "/game/properties/quest.xml");
         },
         tooltest::Quoted(ZQ_QUEST_TOOL) + " game",
         "properties/quest.bindump would overwrite its input properties/quest.xml"},
        {"zqpack, a file of the folder", [](const std::string& d) { Put(d + "/data/a.txt", "a"); },
         pack + " build data data/a.txt", "data/a.txt would overwrite its input "},
        {"zqpack, a link to the pack among its files",
         [](const std::string& d) {
             Put(d + "/data/a.txt", "a");
             Put(d + "/data/game.pack", std::string("ZQP\x01", 4) + "an earlier pack");
             fs::create_symlink("game.pack", d + "/data/link.pack");
         },
         pack + " build data data/game.pack", "data/game.pack would overwrite its input "},
        {"zqshot, into the game folder", game, shot + " menu game game/shot.png",
         "game/shot.png lies in its input folder game"},
        {"zqshot, into the game folder through a link",
         [&](const std::string& d) {
             game(d);
             fs::create_directory_symlink("game/properties", d + "/props");
         },
         shot + " hall game props/shot.png", "props/shot.png lies in its input folder game"},
        {"zqshot, a hard link to a game file",
         [&](const std::string& d) {
             game(d);
             fs::create_hard_link(d + "/game/a.png", d + "/shot.png");
         },
         shot + " menu game shot.png", "shot.png would overwrite its input game/a.png"},
        {"zqplaythrough, into the game folder", game,
         tooltest::Quoted(ZQ_PLAYTHROUGH_TOOL) + " game game/recording",
         "/game/recording/replay lies in its input folder "},
    });
}

// An output spelt with '\' for its separator is written where the check of the tool's outputs looked,
// the file that path names with '/', and not to a file whose name holds the '\' (here a hard link to
// the input, which a write there would have overwritten).
TEST(ToolInputs, AnOutputSpeltWithABackslashIsWrittenWhereTheCheckLooked)
{
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::string command;
    } cases[] = {
        {"zqpvr", tooltest::Quoted(ZQ_PVR_TOOL) + " in.png 'sub\\out.png'"},
        {"zqshot", tooltest::Quoted(ZQ_SHOT_TOOL) + " menu game 'sub\\out.png'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir folder;
        tooltest::Put(folder.File("in.png"), tooltest::Picture());
        tooltest::PutSampleGame(folder.File("game"));
        fs::create_directories(folder.File("sub"));
        fs::create_hard_link(folder.File("in.png"), folder.File("sub\\out.png"));
        const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), c.command);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(zqtest::ReadFile(folder.File("in.png")), tooltest::Picture());
        EXPECT_EQ(fs::hard_link_count(folder.File("in.png")), 2u);
        EXPECT_FALSE(zqtest::ReadFile(folder.File("sub/out.png")).empty());
    }
}

// A tool whose output cannot be written whole (here every write past a file's first KiB fails, as on
// a full disk) ends with status 1 and the system's reason, and leaves its folder as it was: no part
// of an output, no temporary file, nothing of a tool that writes several files.
TEST(ToolInputs, AToolWhoseOutputCannotBeWrittenSaysWhyAndLeavesItsFolderAsItWas)
{
    namespace fs = std::filesystem;
    using tooltest::Put;
    const std::string font = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    // A game folder whose one texture has a mask of many runs, and a quest of many scenes: each makes
    // a cache of several KiB. Its data file is more than the pack's writer holds before it writes.
    const auto game = [](const std::string& d) {
        Put(d + "/game/properties/resources.xml", tooltest::kOwnDeclarations);
        Put(d + "/game/a.png", tooltest::Picture(64, true));
        Put(d + "/game/data.bin", std::string(100 * 1024, 'd'));
        std::string quest = "<?xml version=\"1.0\"?>\n<Quest><level id=\"a\">";
        for (int i = 0; i < 100; ++i)
            quest += "<scene id=\"scene" + std::to_string(i) + "\"/>";
        Put(d + "/game/properties/quest.xml", quest + "</level></Quest>");
    };
    const struct {
        const char* what;
        std::string command;
        const char* reason;
        const char* why = ": File too large";
    } cases[] = {
        {"zqpvr", tooltest::Quoted(ZQ_PVR_TOOL) + " big.png out.pvr", "zqpvr: cannot write out.pvr: "},
        {"zqalpha", tooltest::Quoted(ZQ_ALPHA_TOOL) + " game",
         "zqalpha: cannot write game/properties/texturesalpha.bindump: "},
        {"zqquest", tooltest::Quoted(ZQ_QUEST_TOOL) + " game",
         "zqquest: cannot write properties/quest.bindump: "},
        {"zqpack", tooltest::Quoted(ZQ_PACK_TOOL) + " build game game.pack", "cannot write game.pack: "},
        {"zqfontgen", tooltest::Quoted(ZQ_FONT_TOOL) + " --font '" + font + "' --size 12 --name f --out game",
         "zqfontgen: cannot write game/"},
        {"zqgalleryart", tooltest::Quoted(ZQ_GALLERY_ART_TOOL) + " game", "zqgalleryart: cannot write game/"},
        // The game it runs logs more than a KiB: that its log is cut short ends the tool first, since
        // what the game met may be among the lines lost.
        {"zqshot", tooltest::Quoted(ZQ_SHOT_TOOL) + " menu sample shot.png", "zqshot: the game logged ",
         "lines that its log file could not take (File too large); nothing written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir folder;
        game(folder.Path());
        tooltest::PutSampleGame(folder.File("sample"));
        Put(folder.File("big.png"), tooltest::Picture(64));
        const tooltest::ToolRun run = tooltest::ExpectRefused(folder.Path(), c.command, c.reason, true);
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    }
}

// Declarations the gallery's art must add to are refused when they cannot be read or are not XML
// the engine reads, or when the engine would not read the gallery's declarations in them as they were
// added; they then stay as they were, with no picture written. Readable ones keep what they declared.
TEST(ToolInputs, TheGallerysArtKeepsADeclarationsFileItCannotTakeWhole)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string own = "<resources >\n<surfaces >\n<surface path=\"a.png\" width=\"2\" height=\"2\" />\n"
                            "</surfaces>\n<group id=\"g\" >\n<image id=\"a\" path=\"a.png\" />\n</group>\n</resources>\n";
    const struct {
        const char* what;
        std::string text;
        mode_t mode;
        const char* error;  // empty: written, with the old declarations kept
    } cases[] = {
        {"readable", head + own, 0600, ""},
        {"a DOCTYPE", head + "<!DOCTYPE resources>" + own, 0600, "is not XML the engine reads"},
        {"cut", head + own.substr(0, own.size() - 14), 0600, "is not XML the engine reads"},
        {"write-only", head + own, 0200, "cannot read"},
        // The engine ends a closing tag at its first '>', the scanner that places the gallery's text
        // reads quotes in it: it would put the group inside a value, or inside a comment.
        {"a quote in a closing tag, then a value",
         head + "<resources>\n<surfaces>\n</surfaces>\n<group id=\"g\">\n</group'>\n"
                "<note v=\"'></resources>\"/>\n</resources>\n",
         0600, "would not be XML the engine reads"},
        {"a quote in a closing tag, then a comment",
         head + "<resources>\n<surfaces>\n</surfaces>\n<group id=\"g\">\n</group'>\n"
                "<!-- a'> </resources> -->\n</resources>\n",
         0600, "would not declare the group \"gallery\" once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir game;
        std::filesystem::create_directories(game.File("properties"));
        const std::string path = game.File("properties/resources.xml");
        ASSERT_TRUE(zqtest::WriteFile(path, c.text));
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        ASSERT_TRUE(zqtest::AsPlayer::Give(game.Path()));
        ASSERT_TRUE(zqtest::AsPlayer::Give(game.File("properties")));
        ASSERT_TRUE(zqtest::AsPlayer::Give(path));
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      std::string error;
                      const bool written = zq::tools::CGalleryArt::Write(game.Path(), error);
                      if (*c.error == '\0')
                          return written ? "" : "refused: " + error;
                      if (written)
                          return "written";
                      return error.find(c.error) == std::string::npos ? "wrong reason: " + error : "";
                  }),
                  "");
        ::chmod(path.c_str(), 0600);
        const std::string after = zqtest::ReadFile(path);
        if (*c.error != '\0') {
            EXPECT_EQ(after, c.text);
            // Refused before anything was written: no picture either.
            EXPECT_FALSE(std::filesystem::exists(game.File("gallery")));
            continue;
        }
        EXPECT_NE(after.find("<surface path=\"a.png\""), std::string::npos) << after;
        EXPECT_NE(after.find("<image id=\"a\" path=\"a.png\""), std::string::npos) << after;
        EXPECT_NE(after.find("<group id=\"gallery\""), std::string::npos) << after;
    }
}

// A destination of the gallery's art that cannot be written (a folder at a picture's name, a file
// where its folder goes, a folder the player may not write to) is found before anything is written:
// the game folder stays as it was, the pictures before it included.
TEST(ToolInputs, TheGallerysArtWritesNothingWhenADestinationCannotBeWritten)
{
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void(const zqtest::TempDir& game)> make;
        const char* error;
    } cases[] = {
        {"a folder at the last picture's name",
         [](const zqtest::TempDir& game) { fs::create_directories(game.File("gallery/gallery_tr_distort.png")); },
         "cannot write " },
        {"a file where the pictures' folder goes",
         [](const zqtest::TempDir& game) { tooltest::Put(game.File("gallery"), "a file"); }, "Not a directory"},
        {"the pictures' folder read-only",
         [](const zqtest::TempDir& game) {
             fs::create_directories(game.File("gallery"));
             ::chmod(game.File("gallery").c_str(), 0500);
         },
         "Permission denied"},
        {"the declarations' folder read-only",
         [](const zqtest::TempDir& game) { ::chmod(game.File("properties").c_str(), 0500); }, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir game;
        tooltest::Put(game.File("properties/resources.xml"), tooltest::kOwnDeclarations);
        c.make(game);
        for (const char* path : {"", "/properties", "/properties/resources.xml", "/gallery"})
            ASSERT_TRUE(!fs::exists(game.Path() + path) || zqtest::AsPlayer::Give(game.Path() + path)) << path;
        const std::map<std::string, std::string> before = zqtest::FolderListing(game.Path(), false);
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      std::string error;
                      if (zq::tools::CGalleryArt::Write(game.Path(), error))
                          return "written";
                      return error.find(c.error) == std::string::npos ? "wrong reason: " + error : "";
                  }),
                  "");
        EXPECT_EQ(zqtest::FolderListing(game.Path(), false), before);
        for (const char* path : {"/properties", "/gallery"})
            ::chmod((game.Path() + path).c_str(), 0700);
    }
}

// The gallery's art written again over a game folder gives the same files: its declarations of an
// earlier run are replaced where they stand, not added a second time, and the game's own stay.
TEST(ToolInputs, TheGallerysArtWrittenAgainGivesTheSameFiles)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources >\n<surfaces >\n";
    const struct {
        const char* what;
        std::string declarations; // empty: none yet
        bool galleryFirst;        // the gallery's group before the game's "g"
    } cases[] = {
        {"no declarations", "", true},
        {"the game's own", tooltest::kOwnDeclarations, false},
        // As an earlier run left them, with another group written after.
        {"an earlier gallery before another group",
         head + "<surface path=\"gallery/gallery_window.png\" width=\"1\" height=\"1\" />\n"
                "<surface path=\"a.png\" width=\"2\" height=\"2\" />\n</surfaces>\n"
                "<group id=\"gallery\" >\n<image id=\"gallery_window\" path=\"gallery/gallery_window.png\" />\n"
                "</group>\n<group id=\"g\" >\n<image id=\"a\" path=\"a.png\" />\n</group>\n</resources>\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir game;
        if (!c.declarations.empty())
            tooltest::Put(game.File("properties/resources.xml"), c.declarations);
        std::string error;
        ASSERT_TRUE(zq::tools::CGalleryArt::Write(game.Path(), error)) << error;
        const std::map<std::string, std::string> first = zqtest::FolderListing(game.Path(), false);
        ASSERT_TRUE(zq::tools::CGalleryArt::Write(game.Path(), error)) << error;
        EXPECT_EQ(zqtest::FolderListing(game.Path(), false), first);

        // One gallery group, a surface a picture, and the game's own declarations kept.
        const std::string xml = first.at("properties/resources.xml");
        const auto count = [&](const std::string& text) {
            size_t n = 0;
            for (size_t at = xml.find(text); at != std::string::npos; at = xml.find(text, at + 1))
                ++n;
            return n;
        };
        size_t pictures = 0;
        for (const auto& entry : first)
            pictures += entry.first.rfind("gallery/", 0) == 0 ? 1 : 0;
        EXPECT_GT(pictures, 40u);
        EXPECT_EQ(count("<group id=\"gallery\""), 1u) << xml;
        EXPECT_EQ(count("<surface path=\"gallery/"), pictures) << xml;
        EXPECT_EQ(count("<surface path=\"a.png\""), c.declarations.empty() ? 0u : 1u) << xml;
        EXPECT_EQ(count("<image id=\"a\" path=\"a.png\""), c.declarations.empty() ? 0u : 1u) << xml;
        // Where it stood, or after the game's.
        EXPECT_EQ(xml.find("<group id=\"gallery\"") < xml.find("<group id=\"g\""), c.galleryFirst) << xml;
    }
}

// An output folder the player may not write to is found before any work: each tool here is also
// given an input it would refuse, or a game that cannot start, so that a tool which worked first
// would name that instead. It names the output, with the reason, and changes nothing.
TEST(ToolInputs, AnOutputFolderThatCannotBeWrittenIsRefusedBeforeAnyWork)
{
    namespace fs = std::filesystem;
    const std::string cut = "<?xml version=\"1.0\"?>\n<Quest><level id=\"a\">";
    const struct {
        const char* what;
        const char* readOnly; // the folder the player may not write to
        std::string command;
        const char* reason;
    } cases[] = {
        {"zqplaythrough, its output folder", "out", tooltest::Quoted(ZQ_PLAYTHROUGH_TOOL) + " game out",
         "/out/replay: Permission denied"},
        {"zqplaythrough, its saves folder", "out/saves", tooltest::Quoted(ZQ_PLAYTHROUGH_TOOL) + " game out",
         "/out/saves/saves.xml: Permission denied"},
        {"zqshot", "out", tooltest::Quoted(ZQ_SHOT_TOOL) + " menu game out/shot.png",
         "zqshot: cannot write out/shot.png: Permission denied"},
        {"zqquest", "quest/properties", tooltest::Quoted(ZQ_QUEST_TOOL) + " quest",
         "zqquest: cannot write properties/quest.bindump: Permission denied"},
        {"zqpvr", "out", tooltest::Quoted(ZQ_PVR_TOOL) + " bad.png out/bad.pvr",
         "zqpvr: cannot write out/bad.pvr: Permission denied"},
        {"zqalpha", "out", tooltest::Quoted(ZQ_ALPHA_TOOL) + " quest out/alpha.bindump",
         "zqalpha: cannot write out/alpha.bindump: Permission denied"},
        {"zqpack", "out", tooltest::Quoted(ZQ_PACK_TOOL) + " build nothing out/game.pack",
         "zqpack: cannot write out/game.pack: Permission denied"},
        {"zqgalleryart, its declarations' folder", "art/properties", tooltest::Quoted(ZQ_GALLERY_ART_TOOL) + " art",
         "zqgalleryart: cannot write art/properties/resources.xml: Permission denied"},
        {"zqgalleryart, its pictures' folder", "art/gallery", tooltest::Quoted(ZQ_GALLERY_ART_TOOL) + " art",
         "zqgalleryart: cannot write art/gallery/"},
    };
    // The player runs the tools where the build put them: a folder above them that lets no others
    // pass (a clone in a private folder) leaves nothing this test can show.
    for (const char* tool : {ZQ_PLAYTHROUGH_TOOL, ZQ_SHOT_TOOL, ZQ_QUEST_TOOL, ZQ_PVR_TOOL, ZQ_ALPHA_TOOL, ZQ_PACK_TOOL,
                             ZQ_GALLERY_ART_TOOL}) {
        const std::string reached = zqtest::AsPlayer::Run([tool]() -> std::string {
            return ::access(tool, X_OK) == 0 ? "" : std::string(tool) + ": " + std::strerror(errno);
        });
        if (!reached.empty())
            GTEST_SKIP() << "the player cannot run the tools where they are: " << reached;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir folder;
        // A game folder without a game; one with a quest file cut short and a texture whose picture
        // is none; that picture; a game folder whose declarations are cut short.
        fs::create_directories(folder.File("game"));
        tooltest::Put(folder.File("art/properties/resources.xml"), cut);
        fs::create_directories(folder.File("art/gallery"));
        tooltest::Put(folder.File("quest/properties/quest.xml"), cut);
        tooltest::Put(folder.File("quest/properties/resources.xml"), tooltest::kOwnDeclarations);
        tooltest::Put(folder.File("quest/a.png"), "not a picture");
        tooltest::Put(folder.File("bad.png"), "not a picture");
        fs::create_directories(folder.File("out/saves"));
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Path()))
            ASSERT_TRUE(zqtest::AsPlayer::Give(entry.path().string()));
        ASSERT_TRUE(zqtest::AsPlayer::Give(folder.Path()));
        ::chmod(folder.File(c.readOnly).c_str(), 0500);
        const std::map<std::string, std::string> before = zqtest::FolderListing(folder.Path(), false);
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), c.command);
                      if (run.status != 1 || run.err.find(c.reason) == std::string::npos)
                          return "status " + std::to_string(run.status) + ": " + run.err;
                      return "";
                  }),
                  "");
        EXPECT_EQ(zqtest::FolderListing(folder.Path(), false), before);
        ::chmod(folder.File(c.readOnly).c_str(), 0700);
    }
}
