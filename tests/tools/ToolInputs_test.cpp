// The data tools on inputs that are not what they expect: a folder or a FIFO where a file is read ends
// the tool with its reason and status 1 (not an abort, not a hang), and the gallery's art leaves a
// declarations file it cannot read or that the engine would refuse as it is.

#include "tools/zqrun/GalleryArt.h"

#include "support/AsPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace toolinputs {

struct ToolRun {
    int status = -1;
    std::string err;
};

// The command in the folder, bounded in time: a tool that blocks is killed (status 124).
ToolRun RunTool(const zqtest::TempDir& folder, const std::string& command)
{
    const std::string line = "cd '" + folder.Path() + "' && timeout 60 " + command + " >/dev/null 2>'" +
                             folder.File("err") + "'";
    const int result = std::system(line.c_str());
    ToolRun run;
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.err = zqtest::ReadFile(folder.File("err"));
    return run;
}

std::string Quoted(const char* path)
{
    return std::string("'") + path + "'";
}

} // namespace toolinputs

TEST(ToolInputs, AFolderOrAFifoWhereAFileIsReadEndsTheToolWithItsReason)
{
    const std::string font = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    const struct {
        const char* what;
        const char* path;  // made as a folder or a FIFO in the tool's folder
        std::string command;
    } cases[] = {
        {"zqpvr's picture", "in.png", toolinputs::Quoted(ZQ_PVR_TOOL) + " in.png out.pvr"},
        {"zqpack list's pack", "game.pack", toolinputs::Quoted(ZQ_PACK_TOOL) + " list game.pack"},
        {"zqpack cat's pack", "game.pack", toolinputs::Quoted(ZQ_PACK_TOOL) + " cat game.pack a.txt"},
        {"zqfontgen's font", "font.ttf",
         toolinputs::Quoted(ZQ_FONT_TOOL) + " --font font.ttf --size 12 --name f --out out"},
        {"zqfontgen's fonts.xml", "decl/fonts.xml",
         toolinputs::Quoted(ZQ_FONT_TOOL) + " --font '" + font + "' --size 12 --name f --out out --declarations decl"},
        {"zqgalleryart's resources.xml", "game/properties/resources.xml", toolinputs::Quoted(ZQ_GALLERY_ART_TOOL) + " game"},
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
            const toolinputs::ToolRun run = toolinputs::RunTool(folder, c.command);
            EXPECT_EQ(run.status, 1) << run.err;
            const std::string reason = fifo ? ": not a regular file" : ": is a folder";
            EXPECT_NE(run.err.find("cannot read " + std::string(c.path) + reason), std::string::npos) << run.err;
        }
    }
}

// Declarations the gallery's art must add to are refused when they cannot be read or are not XML
// the engine reads, and then stay as they were; readable ones keep what they declared.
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
            continue;
        }
        EXPECT_NE(after.find("<surface path=\"a.png\""), std::string::npos) << after;
        EXPECT_NE(after.find("<image id=\"a\" path=\"a.png\""), std::string::npos) << after;
        EXPECT_NE(after.find("<group id=\"gallery\""), std::string::npos) << after;
    }
}
