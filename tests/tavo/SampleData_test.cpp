// What the sample game's build puts into its folder and pack, read as the game reads it.

#include "engine/core/GamePack.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/platform/win/PlatformWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(SampleData, ThePackHoldsTheWindowIconAsAPictureTheWindowTakes)
{
    // As the program does: video and Mesa stay loaded until the process ends.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);
    zq::core::CGamePack& pack = zq::core::CGamePack::Reopen(ZQ_GAME_DIR);
    ASSERT_GT(pack.GetFileOffset(zq::core::CStandaloneApplicationWindows::kIconFile, nullptr), 0);
    std::size_t size = 0;
    const uint8_t* icon = pack.GetFileData(zq::core::CStandaloneApplicationWindows::kIconFile, &size);
    ASSERT_NE(icon, nullptr);
    zq::platform::CPlatformWindow window;
    zq::platform::CPlatformWindow::Params params;
    params.visible = false;
    ASSERT_TRUE(window.Create(params));
    EXPECT_TRUE(window.SetIcon(icon, size));
    EXPECT_EQ(window.GetIconSize(), zq::misc::Vector<int>(64, 64));
    pack.ReleaseFileData(icon);
    zq::core::CGamePack::Reopen(".");
}

} // namespace
