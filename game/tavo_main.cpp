// tavo: the game. The program's folder is its game folder (game.xml, game.pack, properties,
// scripts, branch); "--create-dumps" and "--dump-textures" write the binary caches and end.

#include "game/ProgramEntry.h"

#include "engine/platform/sys/FreedMemory.h"
#include "engine/platform/sys/StandardStreams.h"

#include <SDL.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (!zq::platform::OpenStandardStreams()) {
        std::fprintf(stderr, "tavo: cannot open /dev/null for a closed standard stream: %s\n", std::strerror(errno));
        return 1;
    }
    zq::platform::KeepFreedMemory();
    // Wide texts go to the log as UTF-8 through the C library.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Mesa's libraries stay loaded until the process ends: unloaded with the window, the blocks they
    // keep for the process would be reported as leaks from unknown code under the sanitizers.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    tavo::CEntrySteps steps;
    return tavo::WinMain(commandLine, steps);
}
