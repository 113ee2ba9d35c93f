// zqsoundgen: writes the sample game's sound files into "<game folder>/sounds/".
//
//   zqsoundgen <game folder>

#include "tools/zqsoundgen/SampleSounds.h"

#include "tools/common/FileOutput.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <string>

static int ToolMain(int argc, char** argv)
{
    // Exactly one argument, the game folder, is accepted; a wrong count returns 2 directly rather
    // than through EndStatus, so it stays distinct from the status 1 used when writing fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqsoundgen <game folder>\n");
        return 2;
    }
    std::string error;
    // Write puts the files under "<folder>/sounds/" and, on failure, leaves the reason in error
    // for the message below.
    if (!zq::tools::CSampleSounds::Write(argv[1], error)) {
        std::fprintf(stderr, "zqsoundgen: %s\n", error.c_str());
        return zq::tools::EndStatus(1);
    }
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqsoundgen", argc, argv, ToolMain);
}
