// Hostile scripts against the quest engine's, the game's and the widgets' classes, in the host
// "main" bound as the game binds it. Each script keeps something whose owner changes or goes (an
// iterator, a back link, an element of a container, a selection, the level's hover focus) and finds
// it either whole, because it holds what it names, or refused as gone; never freed memory, which
// the sanitizer build would show.
#include "tests/luaapi/GameScriptHostFixture.h"

#include "qe/minigames/BindMiniGames.h"

namespace hostilegamescripts {

class HostileGameScriptsTest : public luaapitest::GameScriptHostTest {};

TEST_F(HostileGameScriptsTest, SceneParentLevel)
{
    RunScript("hostile_parent_level.lua");
}

TEST_F(HostileGameScriptsTest, LevelHostDroppedWhileItsWindowShows)
{
    EnterSampleGame();
    RunScript("hostile_level_host.lua");
}

TEST_F(HostileGameScriptsTest, ObjectParentGroup)
{
    RunScript("hostile_parent_group.lua");
}

TEST_F(HostileGameScriptsTest, IteratorsOverEngineLists)
{
    RunScript("hostile_iterators.lua");
}

TEST_F(HostileGameScriptsTest, ElementsOfContainers)
{
    RunScript("hostile_container_items.lua");
}

TEST_F(HostileGameScriptsTest, TreeSelection)
{
    RunScript("hostile_tree_selection.lua");
}

TEST_F(HostileGameScriptsTest, SettingsNodesOutliveTheirTree)
{
    RunScript("hostile_settings_nodes.lua");
}

TEST_F(HostileGameScriptsTest, LevelHoverFocus)
{
    EnterSampleGame();
    RunScript("hostile_hover_focus.lua");
}

TEST_F(HostileGameScriptsTest, AWidgetWithTwoParents)
{
    RunScript("hostile_two_parents.lua");
}

TEST_F(HostileGameScriptsTest, ALoadInsideALoadOfTheSameWidgetIsRefused)
{
    RunScript("hostile_load_in_load.lua");
}

TEST_F(HostileGameScriptsTest, AWidgetLetGoOfByAHandlerItsLoadRuns)
{
    RunScript("hostile_gc_in_call.lua");
}

TEST_F(HostileGameScriptsTest, TreesDeeperThanTheLimit)
{
    RunScript("hostile_deep_trees.lua");
}

TEST_F(HostileGameScriptsTest, ALoadReadsOnInADocumentItsHandlersChange)
{
    RunScript("hostile_document_changed_in_load.lua");
}

TEST_F(HostileGameScriptsTest, HandlersChangingTheWindowTheyAreWalkedIn)
{
    // Bound as a level's host binds them.
    vminigames::BindMiniGames(*m_Lua);
    RunScript("hostile_layout_handlers.lua");
}

TEST_F(HostileGameScriptsTest, ParentsLiveThroughTheReportsTheyHandle)
{
    EnterSampleGame();
    RunScript("hostile_reports.lua");
}

} // namespace hostilegamescripts
