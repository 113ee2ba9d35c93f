// zqalpha: writes the texture alpha cache of a game folder from its texture declarations.
//
//   zqalpha [game folder] [output]
//
// The declarations are read as the game reads them ("properties/resources.bindump", or
// "properties/resources.xml" when there is no cache) through the folder's game.pack or its loose
// files; the output defaults to "properties/texturesalpha.bindump" in the folder.

#include "tools/zqalpha/AlphaBuilder.h"

#include "tools/common/FileOutput.h"
#include "tools/common/ToolInputs.h"

#include "engine/graphics/TexturesLoader.h"
#include "engine/misc/XmlParser.h"
#include "engine/platform/sys/FreedMemory.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: zqalpha [game folder] [output]\n");
        return 2;
    }
    const std::string folder = argc > 1 ? argv[1] : ".";
    const std::string output = argc > 2 ? argv[2] : "properties/texturesalpha.bindump";
    std::error_code error;
    // The resource pack opens against the current folder at its first use.
    std::filesystem::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "zqalpha: cannot enter %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    zq::graphics::CTexturesLoader loader;
    if (!loader.Load()) {
        const std::string& reason = zq::misc::CXmlParser::GetLastError();
        std::fprintf(stderr, "zqalpha: no usable texture declarations in %s%s%s\n", folder.c_str(),
                     reason.empty() ? "" : ": ", reason.c_str());
        return 1;
    }
    // The declarations and every picture they name: none of them may be the output.
    zq::tools::CToolInputs inputs;
    inputs.AddPackFile(zq::graphics::CTexturesLoader::kCachePath);
    inputs.AddPackFile(zq::graphics::CTexturesLoader::kXmlPath);
    const zq::graphics::CTexturesImage& image = loader.GetView();
    for (uint32_t i = 0; i < image.GetSurfaceCount(); ++i)
        inputs.AddPackFile(image.GetSurfaces()[i].path.c_str());
    if (!inputs.MayWrite("zqalpha", {output}))
        return 1;
    zq::tools::CAlphaBuilder builder;
    const uint32_t added = builder.AddTextures(loader.GetView());
    for (const std::string& warning : builder.GetWarnings())
        std::fprintf(stderr, "zqalpha: %s\n", warning.c_str());
    std::string written;
    if (!zq::tools::WriteWholeFile(output, builder.Build(), written)) {
        std::fprintf(stderr, "zqalpha: %s\n", written.c_str());
        return 1;
    }
    std::printf("zqalpha: %u of %u textures written to %s\n", added, loader.GetView().GetTextureCount(),
                output.c_str());
    return 0;
}
