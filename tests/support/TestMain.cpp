// The main of every test program. It sets the headless drivers itself, so a test program gives the
// same results from ctest, a shell or a debugger, on a machine with or without a sound card or display.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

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
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropLeftOverEvents);
    return RUN_ALL_TESTS();
}
