// zqgalleryart: draws the sample game's widget gallery pictures into a game folder and declares them
// in its properties/resources.xml.
//
//   zqgalleryart <game folder>

#include "tools/zqrun/GalleryArt.h"

#include "tools/common/FileOutput.h"

#include "engine/platform/sys/FreedMemory.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <string>

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqgalleryart <game folder>\n");
        return 2;
    }
    std::string error;
    if (!zq::tools::CGalleryArt::Write(argv[1], error)) {
        std::fprintf(stderr, "zqgalleryart: %s\n", error.c_str());
        return zq::tools::EndStatus(1);
    }
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqgalleryart", argc, argv, ToolMain);
}
