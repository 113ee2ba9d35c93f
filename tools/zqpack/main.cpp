// zqpack: builds the game's resource pack from a folder, lists a pack, prints one file of it.
//
//   zqpack build <folder> <game.pack>   every file under the folder; "!langs/<code>/" holds overlays
//   zqpack list <game.pack>             size and path of every entry, in index order
//   zqpack cat <game.pack> <path>       the file's bytes on standard output

#include "tools/zqpack/PackBuilder.h"

#include "tools/common/FileOutput.h"
#include "tools/common/PackFile.h"
#include "tools/common/ToolInputs.h"

#include "engine/core/GamePack.h"
#include "engine/core/PackIndex.h"
#include "engine/platform/sys/FreedMemory.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: zqpack build <folder> <game.pack>\n"
                         "       zqpack list <game.pack>\n"
                         "       zqpack cat <game.pack> <path>\n");
    return 2;
}

// The pack read and checked as the engine does; false, with the reason on standard error.
bool Load(const std::string& path, std::vector<uint32_t>& words, zq::core::CPackIndex& index)
{
    std::string reason;
    if (zq::tools::ReadPack(path, words, index, reason))
        return true;
    std::fprintf(stderr, "zqpack: %s\n", reason.c_str());
    return false;
}

int Build(const std::string& folder, const std::string& pack)
{
    // A folder the pack cannot be written into is found before the folder is read.
    if (!zq::tools::CToolInputs().MayWrite("zqpack", {pack}))
        return 1;
    zq::tools::CPackBuilder builder;
    if (!builder.AddFolder(folder, pack) || !builder.Write(pack)) {
        std::fprintf(stderr, "zqpack: %s\n", builder.GetError().c_str());
        return zq::tools::EndStatus(1);
    }
    zq::tools::PrintOutput("%s: %zu files\n", pack.c_str(), builder.Count());
    return zq::tools::EndStatus(0);
}

int List(const std::string& pack)
{
    std::vector<uint32_t> words;
    zq::core::CPackIndex index;
    if (!Load(pack, words, index))
        return 1;
    for (const zq::core::PackEntry& entry : index)
        zq::tools::PrintOutput("%10u  %s\n", static_cast<unsigned>(entry.size), entry.path.c_str());
    return 0;
}

int Cat(const std::string& pack, const std::string& path)
{
    std::vector<uint32_t> words;
    zq::core::CPackIndex index;
    if (!Load(pack, words, index))
        return 1;
    const zq::core::PackEntry* entry = zq::core::CGamePack::FindEntry(index.begin(), index.end(), path.c_str());
    if (!entry) {
        std::fprintf(stderr, "zqpack: %s is not in %s\n", path.c_str(), pack.c_str());
        return 1;
    }
    // A write that fails is told, with its reason, when standard output is closed (RunMain).
    zq::tools::WriteOutput(index.EntryData(*entry), entry->size);
    return 0;
}

} // namespace

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "build")
        return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "list")
        return List(args[1]);
    if (args.size() == 3 && args[0] == "cat")
        return Cat(args[1], args[2]);
    return Usage();
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqpack", argc, argv, ToolMain);
}
