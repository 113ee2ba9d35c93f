// The README's screenshots are made by zqshot with the game's own renderer, headless: the documented
// command on the built sample writes pictures of the hall scene and of what the game shows after "Run".

#include "support/TempDir.h"

#include "engine/core/GamePack.h"
#include "engine/graphics/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

TEST(SampleShots, TheShotToolWritesTheHallAndTheGameAsDrawn)
{
    zqtest::TempDir dir;
    for (const std::string what : {"hall", "menu"}) {
        SCOPED_TRACE(what);
        const std::string command =
            std::string("'") + ZQ_SHOT + "' " + what + " '" + ZQ_GAME_DIR + "' '" + dir.File(what + ".png") + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        zq::core::CGamePack::Reopen(dir.Path());
        zq::misc::imagelib::ImageBuffer image;
        ASSERT_TRUE(zq::misc::imagelib::LoadImageFile((what + ".png").c_str(), image));
        ASSERT_EQ(image.width, 1024u);
        ASSERT_EQ(image.height, 768u);
        // A drawn scene or text, not a cleared screen.
        std::set<uint32_t> colours(image.pixels, image.pixels + image.width * image.height);
        EXPECT_GT(colours.size(), 16u);
    }
    // A command the tool does not know is refused.
    EXPECT_NE(std::system((std::string("'") + ZQ_SHOT + "' bogus . x.png 2>/dev/null").c_str()), 0);
    zq::core::CGamePack::Reopen(".");
}

} // namespace
