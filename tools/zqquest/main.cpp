// zqquest: writes the quest cache "properties/quest.bindump" of a game folder from its quest file.
//
//   zqquest [game folder]
//
// The quest file "properties/quest.xml" is read as the game reads it, through the folder's game.pack
// or its loose files; a cache already in the folder (or in its pack) is not read, and the one in the
// folder is replaced whole once the new one is checked: every level of the new cache is built from it
// once before it is written. A refused quest leaves the old one as it was. A quest file the parser
// refuses, one the cache cannot hold, or one the game could not play whole (see CQuestCheck), ends the
// tool with its reason and exit status 1, so that a build running it stops there.

#include "tools/common/FileOutput.h"
#include "tools/common/PackFile.h"
#include "tools/common/ToolInputs.h"
#include "tools/zqquest/QuestCheck.h"

#include "engine/core/GamePack.h"
#include "engine/core/Settings.h"
#include "engine/platform/sys/FreedMemory.h"
#include "qe/Level.h"
#include "qe/QuestData.h"
#include "qe/QuestImageReader.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    if (argc > 2 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: zqquest [game folder]\n");
        return 2;
    }
    const std::string folder = argc > 1 ? argv[1] : ".";
    std::error_code error;
    // The resource pack opens against the current folder at its first use.
    std::filesystem::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "zqquest: cannot enter %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    // The game would read the loose files in place of a pack it refuses.
    const std::string refused = zq::tools::RefusedGamePack("");
    if (!refused.empty()) {
        std::fprintf(stderr, "zqquest: %s (in %s)\n", refused.c_str(), folder.c_str());
        return 1;
    }
    // The cache is written only when it is no name of the quest file or the pack.
    zq::tools::CToolInputs inputs;
    inputs.AddPackFile("", "properties/quest.xml");
    if (!inputs.MayWrite("zqquest", {"properties/quest.bindump"}))
        return 1;
    if (!zq::core::CGamePack::Instance().FileExists("properties/quest.xml")) {
        std::fprintf(stderr, "zqquest: no properties/quest.xml in %s\n", folder.c_str());
        return 1;
    }
    // Built from the quest file, never taken from a cache already there (loose or in the pack): the
    // old cache stays until the new one replaces it.
    qe::CQuestData& data = qe::CQuestData::Instance();
    data.LoadXml();
    if (!data.IsBuilt()) {
        const std::string& why = data.GetError();
        std::fprintf(stderr, "zqquest: %s (in %s)\n",
                     why.empty() ? "properties/quest.xml could not be built" : why.c_str(), folder.c_str());
        return 1;
    }
    // The engine plays what it can of a quest file; the cache is written only from one it plays whole.
    zq::core::CSettings document;
    std::string reason;
    if (!document.LoadXml("properties/quest.xml") || !zq::tools::CQuestCheck::Check(document, reason)) {
        std::fprintf(stderr, "zqquest: properties/quest.xml is refused: %s (in %s)\n", reason.c_str(), folder.c_str());
        return 1;
    }
    // The new cache is checked before it replaces the old one: every level it lists builds.
    qe::CQuestImageReader reader(data.GetImage(), data.GetImageSize());
    std::vector<std::string> ids;
    if (!reader.ListLevels(ids)) {
        std::fprintf(stderr, "zqquest: the cache built does not read back: %s (in %s)\n",
                     reader.GetError().c_str(), folder.c_str());
        return 1;
    }
    for (const std::string& id : ids) {
        if (!reader.CreateLevel(id.c_str())) {
            std::fprintf(stderr, "zqquest: level %s does not build from the cache: %s (in %s)\n", id.c_str(),
                         reader.GetError().c_str(), folder.c_str());
            return 1;
        }
    }
    std::string written;
    if (!zq::tools::WriteWholeFile("properties/quest.bindump",
                                   std::string(reinterpret_cast<const char*>(data.GetImage()), data.GetImageSize()),
                                   written)) {
        std::fprintf(stderr, "zqquest: %s (in %s)\n", written.c_str(), folder.c_str());
        return zq::tools::EndStatus(1);
    }
    zq::tools::PrintOutput("zqquest: %zu levels, %zu bytes written to properties/quest.bindump\n", ids.size(),
                           data.GetImageSize());
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqquest", argc, argv, ToolMain);
}
