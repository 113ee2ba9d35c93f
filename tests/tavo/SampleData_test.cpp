// What the sample game's build puts into its folder and pack, read as the game reads it.

#include "engine/anim/ClipsLoader.h"
#include "engine/core/GamePack.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/sound/SoundsLoader.h"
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

// The build runs tavo --create-dumps on the sample before packing it: the pack holds every cache, and
// the loaders take the caches rather than build from the XML (an image they built themselves is
// theirs). The game's start from this pack is TavoStartup's.
TEST(SampleData, ThePackShipsTheBinaryCachesAndTheLoadersTakeThem)
{
    zq::core::CGamePack& pack = zq::core::CGamePack::Reopen(ZQ_GAME_DIR);
    for (const char* cache : {"properties/resources.bindump", "properties/sounds.bindump", "properties/clips.bindump",
                              "properties/particles.bindump", "fonts/white_font_16.xml.bindump",
                              "fonts/title_font_32.xml.bindump", "fonts/text_font_20.xml.bindump",
                              "fonts/hint_font_18.xml.bindump"})
        EXPECT_GT(pack.GetFileOffset(cache, nullptr), 0) << cache;

    zq::core::CSoundsLoader sounds;
    ASSERT_TRUE(sounds.Load());
    EXPECT_FALSE(sounds.IsOwned());
    EXPECT_GT(sounds.GetCount(), 0u);
    sounds.Release();
    zq::graphics::CTexturesLoader textures;
    ASSERT_TRUE(textures.Load());
    EXPECT_FALSE(textures.IsOwned());
    textures.Release();
    zq::misc::anim::CClipsLoader clips;
    ASSERT_TRUE(clips.Load());
    EXPECT_FALSE(clips.IsOwned());
    clips.Release();
    zq::core::CGamePack::Reopen(".");
}

} // namespace
