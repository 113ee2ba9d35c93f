// zqquest as the sample game's build runs it: a quest file it cannot read ends it with the parser's
// reason and a failure status, and leaves no cache behind, so the build stops instead of packing a
// game without levels.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace questtool {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

Run RunQuestTool(const zqtest::TempDir& game, const zqtest::TempDir& scratch)
{
    const std::string command = std::string("'") + ZQ_QUEST_TOOL + "' '" + game.Path() + "' >'" +
                                scratch.File("out") + "' 2>'" + scratch.File("err") + "'";
    const int result = std::system(command.c_str());
    Run run;
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.out = zqtest::ReadFile(scratch.File("out"));
    run.err = zqtest::ReadFile(scratch.File("err"));
    return run;
}

} // namespace questtool

TEST(QuestTool, AQuestFileItCannotReadFailsWithTheParsersReason)
{
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string quest = "<Quest><level id=\"house\"><scene id=\"hall\"/></level></Quest>";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"cut", head + quest.substr(0, quest.size() - 8)},
        {"a DOCTYPE", head + "<!DOCTYPE Quest>" + quest},
        {"a name it cannot read", head + "<Quest><level-x id=\"house\"/></Quest>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir game;
        zqtest::TempDir scratch;
        std::filesystem::create_directories(game.File("properties"));
        ASSERT_TRUE(zqtest::WriteFile(game.File("properties/quest.xml"), c.text));
        // An old cache would otherwise be packed beside the broken file.
        ASSERT_TRUE(zqtest::WriteFile(game.File("properties/quest.bindump"), "old"));
        const questtool::Run run = questtool::RunQuestTool(game, scratch);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("zqquest: properties/quest.xml cannot be read: XML rejected at byte "), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(game.File("properties/quest.bindump")));
    }

    // The same folder with a whole quest file.
    zqtest::TempDir game;
    zqtest::TempDir scratch;
    std::filesystem::create_directories(game.File("properties"));
    ASSERT_TRUE(zqtest::WriteFile(game.File("properties/quest.xml"), head + quest));
    const questtool::Run run = questtool::RunQuestTool(game, scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("zqquest: 1 levels, ", 0), 0u) << run.out;
    EXPECT_TRUE(std::filesystem::exists(game.File("properties/quest.bindump")));
}
