// zqicon: writes the sample game's window icon into "<game folder>/icon.bmp".
//
//   zqicon <game folder>

#include "tools/zqicon/LanternIcon.h"

#include "tools/common/FileOutput.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <string>

static int ToolMain(int argc, char** argv)
{
    // Exactly one argument, the game folder, is taken; anything else prints the usage and gives
    // status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqicon <game folder>\n");
        return 2;
    }
    std::string error;
    // The file name is appended after a forward slash, so a folder given with a trailing slash
    // gets two.
    if (!zq::tools::CLanternIcon::Write(std::string(argv[1]) + "/icon.bmp", error)) {
        std::fprintf(stderr, "zqicon: %s\n", error.c_str());
        return zq::tools::EndStatus(1);
    }
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqicon", argc, argv, ToolMain);
}
