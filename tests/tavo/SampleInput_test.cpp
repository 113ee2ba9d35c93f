// What the playthrough reads of the level's scripts from outside: the globals name the scene widgets,
// the box, the back arrow and the mini-game, but the scripts put into them whatever they like.

#include "tools/zqplaythrough/SampleInput.h"

#include "engine/lua/Lua.h"
#include "engine/luaapi/BindZQ.h"
#include "qe/luaapi/BindQE.h"
#include "qe/minigames/BindMiniGames.h"

#include <gtest/gtest.h>

namespace sampleinput {

namespace sample = zq::tools::sample;

// Each global holds an object of another class than the one it names: none is read as its own.
TEST(SampleInput, AGlobalHoldingAnotherClassReadsAsNone)
{
    zq::lua::CLua host("qe_level", false);
    zq::lua::BindZQ(host);
    qe::BindQE(host);
    vminigames::BindMiniGames(host);
    ASSERT_TRUE(host.Run(
        "quest = {scene_widget = zq.graphics.Color(1, 2, 3, 4), closeup = zq.graphics.Color(1, 2, 3, 4), "
        "box = qe.CSceneWidget(), back_arrow = zq.graphics.Color(1, 2, 3, 4), "
        "inventory = qe.CSceneWidget(), minigame = qe.CSceneWidget()}"));
    EXPECT_EQ(sample::SceneWidget(), nullptr);
    EXPECT_EQ(sample::SceneId(), "");
    EXPECT_EQ(sample::SceneId("quest.closeup"), "");
    EXPECT_EQ(sample::Level(), nullptr);
    EXPECT_EQ(sample::BoxItems(), "");
    EXPECT_FALSE(sample::ArrowShown());
    EXPECT_FALSE(sample::MiniGameShown());

    // The same globals holding what they name are read.
    ASSERT_TRUE(
        host.Run("quest.scene_widget = qe.CSceneWidget() quest.minigame = vminigames.CMiniGameWidget()"));
    EXPECT_NE(sample::SceneWidget(), nullptr);
    EXPECT_TRUE(sample::MiniGameShown());
}

} // namespace sampleinput
