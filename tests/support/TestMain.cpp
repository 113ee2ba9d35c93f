// The main of every test program. It sets the headless drivers itself, so a test program gives the
// same results from ctest, a shell or a debugger, on a machine with or without a sound card or display.

#include "engine/platform/sys/FreedMemory.h"
#include "engine/sound/AudioManager.h"

#include "support/SanitizerOptions.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include "LsanSuppressions.h"

// See SanitizerOptions.h for why these.
extern "C" const char* __asan_default_options()
{
    return zqtest::kAsanOptions;
}

// What system libraries are known to leak (fuzz/lsan.supp): the test program's own, whether or not
// the environment names the file.
extern "C" const char* __lsan_default_suppressions()
{
    return zqtest::kLsanSuppressions;
}
#endif

namespace {

// Runs before every static initialiser of the test files, so nothing can start SDL or Mesa first.
__attribute__((constructor(101))) void UseHeadlessDrivers()
{
    // Tests never show a window nor play through a real device, whatever the shell sets.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // llvmpipe's worker threads only cost start-up time on the tests' small surfaces; a value given
    // in the environment is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    // Mesa's shader cache writes into the home folder from a thread of its own that lives as long as
    // the driver; tests write only into their temporary folders and leave no thread behind.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
#if defined(__SANITIZE_ADDRESS__)
    // The same for the tools and games the tests start; options the environment gives come after, and
    // win.
    setenv("ASAN_OPTIONS", zqtest::AsanOptionsForChildren(std::getenv("ASAN_OPTIONS")).c_str(), 1);
    // The tools started read the suppressions from the file; options the environment gives win.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    setenv("LSAN_OPTIONS",
           (std::string("suppressions=") + zqtest::kLsanSuppressionsFile + (lsan && *lsan ? std::string(":") + lsan : ""))
               .c_str(),
           1);
#endif
}

// Ends every thread the tests left running, before main returns. At exit LeakSanitizer stops every
// thread to scan its stack, and a thread that starts or ends meanwhile can crash that scan; threads
// nobody joined also leave what they hold unreported. The audio device's thread belongs to the
// audio manager, which tests keep between them. Video stays up, as in the game: SDL keeps Mesa
// loaded for the process, and quitting video would drop SDL's record of it while it stays loaded.
void EndTheTestsThreads()
{
    zq::core::CAudioManager::DestroyInstance();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
}

// Events an earlier test's window left in SDL's queue are not the next test's to read.
class DropLeftOverEvents : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
            return;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropLeftOverEvents);
    const int result = RUN_ALL_TESTS();
    EndTheTestsThreads();
    return result;
}
