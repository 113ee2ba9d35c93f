// zqalpha: writes the texture alpha cache of a game folder from its texture declarations.
//
//   zqalpha [game folder] [output]
//
// The declarations are read as the game reads them through the folder's game.pack or its loose
// files: "properties/resources.bindump" when there is one, in place of "properties/resources.xml",
// so a damaged XML beside a whole cache is not read. A game.pack the engine refuses, declarations
// it refuses (a cache with a name damaged, which no longer matches the hash stored with it, among
// them), or a declared picture that is there but does not decode whole (cut short, damaged)
// end the tool with the reason and nothing written. An output given is a path from the folder the
// tool runs in, as every path on its command line; only the default output,
// "properties/texturesalpha.bindump", lies in the game folder.

#include "tools/zqalpha/AlphaBuilder.h"

#include "tools/common/FileOutput.h"
#include "tools/common/PackFile.h"
#include "tools/common/ToolInputs.h"

#include "engine/core/DeclarationImage.h"
#include "engine/core/GamePack.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/misc/XmlParser.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/FreedMemory.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Why the game's cache of the texture declarations is refused, as the engine checks it (its log, where
// the loader says so, is not the tool's); empty when there is none or it is sound.
std::string CacheRefusal()
{
    std::string reason;
    zq::core::CDeclarationImage::ReadPackFile(zq::graphics::CTexturesLoader::kCachePath,
                                              [&](const uint8_t* data, std::size_t size) {
                                                  // The check works on a copy: it writes the hashes.
                                                  std::vector<uint8_t> copy(data, data + size);
                                                  copy.resize(size + 1);
                                                  return zq::graphics::CTexturesImage::Check(copy.data(), size, reason);
                                              });
    return reason;
}

} // namespace

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: zqalpha [game folder] [output]\n");
        return 2;
    }
    // Empty for the current folder, so that its files are named as the user names them.
    const std::string folder = argc > 1 ? argv[1] : "";
    const std::string output =
        argc > 2 ? argv[2] : zq::tools::InFolder(folder, "properties/texturesalpha.bindump");
    const std::string shown = folder.empty() ? "." : folder;
    if (!zq::platform::IsDirectory(shown)) {
        std::fprintf(stderr, "zqalpha: %s is not a folder\n", shown.c_str());
        return 1;
    }
    // The game's files are read through the folder's pack; the tool's own folder stays the current
    // one, where the paths of its command line start.
    zq::core::CGamePack::Reopen(folder);
    const std::string refused = zq::tools::RefusedGamePack(folder);
    if (!refused.empty()) {
        std::fprintf(stderr, "zqalpha: %s; nothing written\n", refused.c_str());
        return 1;
    }
    zq::graphics::CTexturesLoader loader;
    if (!loader.Load()) {
        const std::string refusal = CacheRefusal();
        const std::string reason = refusal.empty() ? zq::misc::CXmlParser::GetLastError()
                                                   : std::string(zq::graphics::CTexturesLoader::kCachePath) +
                                                         " is refused: " + refusal;
        std::fprintf(stderr, "zqalpha: no usable texture declarations in %s%s%s\n", shown.c_str(),
                     reason.empty() ? "" : ": ", reason.c_str());
        return 1;
    }
    // The declarations and every picture they name: none of them may be the output.
    zq::tools::CToolInputs inputs;
    inputs.AddPackFile(folder, zq::graphics::CTexturesLoader::kCachePath);
    inputs.AddPackFile(folder, zq::graphics::CTexturesLoader::kXmlPath);
    const zq::graphics::CTexturesImage& image = loader.GetView();
    for (uint32_t i = 0; i < image.GetSurfaceCount(); ++i)
        inputs.AddPackFile(folder, image.GetSurfaces()[i].path.c_str());
    if (!inputs.MayWrite("zqalpha", {output}))
        return 1;
    zq::tools::CAlphaBuilder builder;
    const uint32_t added = builder.AddTextures(loader.GetView());
    for (const std::string& warning : builder.GetWarnings())
        std::fprintf(stderr, "zqalpha: %s\n", warning.c_str());
    // A mask made of what a damaged picture decodes to is not the picture's.
    if (!builder.GetDamaged().empty()) {
        for (const std::string& damaged : builder.GetDamaged())
            std::fprintf(stderr, "zqalpha: the picture %s\n", damaged.c_str());
        std::fprintf(stderr, "zqalpha: nothing written\n");
        return 1;
    }
    std::string written;
    if (!zq::tools::WriteWholeFile(output, builder.Build(), written)) {
        std::fprintf(stderr, "zqalpha: %s\n", written.c_str());
        return zq::tools::EndStatus(1);
    }
    zq::tools::PrintOutput("zqalpha: %u of %u textures written to %s\n", added, loader.GetView().GetTextureCount(),
                           output.c_str());
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqalpha", argc, argv, ToolMain);
}
