// zqquest as the sample game's build runs it: a quest file it cannot read ends it with the parser's
// reason and a failure status, so the build stops instead of packing a game without levels; the cache
// already there stays as it was until a new one replaces it.

#include "fuzz/QuestToolCheck.h"

#include "tools/ToolRun.h"

#include "engine/core/GamePack.h"
#include "qe/QuestImageReader.h"

#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Runs the tool on a game folder whose quest file holds `text`, beside an earlier cache holding
// `earlierCache` when one is given.
Run RunOnQuest(const zqtest::TempDir& game, const zqtest::TempDir& scratch, const std::string& text,
               const char* earlierCache = "old")
{
    std::filesystem::create_directories(game.File("properties"));
    EXPECT_TRUE(zqtest::WriteFile(game.File("properties/quest.xml"), text));
    if (earlierCache) {
        EXPECT_TRUE(zqtest::WriteFile(game.File("properties/quest.bindump"), earlierCache));
    }
    return RunQuestTool(game, scratch);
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
        // The cache of an earlier, whole quest file: the refused run leaves it.
        const questtool::Run run = questtool::RunOnQuest(game, scratch, c.text);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("zqquest: properties/quest.xml cannot be read: XML rejected at byte "), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(zqtest::ReadFile(game.File("properties/quest.bindump")), "old");
    }

    // The same folder with a whole quest file.
    zqtest::TempDir game;
    zqtest::TempDir scratch;
    const questtool::Run run = questtool::RunOnQuest(game, scratch, head + quest, nullptr);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("zqquest: 1 levels, ", 0), 0u) << run.out;
    EXPECT_TRUE(std::filesystem::exists(game.File("properties/quest.bindump")));
}

// A quest the game could not play whole is refused with where it goes wrong, though the engine would
// read it (skipping what it does not know, reading a bad number as 0): the build stops there instead
// of shipping a game whose Play does nothing.
TEST(QuestTool, AQuestTheGameCannotPlayWholeIsRefusedWithItsReason)
{
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string object = "<object id=\"o\" type=\"image\" image_id=\"i\" offset=\"1 2\" size=\"3.5 4\"/>";
    auto level = [&](const std::string& id, const std::string& inside = std::string()) {
        return "<level" + id + "><scene id=\"s\" size=\"1024 768\"><objects>" + inside + "</objects></scene></level>";
    };
    // A quest of the level "a" holding one clip with these attributes.
    auto clip = [&](const std::string& attributes) {
        return "<Quest>" + level(" id=\"a\"", "<object id=\"o\" type=\"clip\" " + attributes + "/>") + "</Quest>";
    };
    const struct {
        const char* what;
        std::string quest;
        const char* reason;
    } cases[] = {
        {"no level", "<Quest/>", "the quest has no level"},
        {"another root", "<Quests>" + level(" id=\"a\"") + "</Quests>", "its top element is \"Quests\", not \"Quest\""},
        {"a level without an id", "<Quest>" + level("") + "</Quest>", "level 1 has no id"},
        {"two levels with one id", "<Quest>" + level(" id=\"a\"") + level(" id=\"a\"") + "</Quest>",
         "two levels have the id \"a\""},
        {"an unknown object type", "<Quest>" + level(" id=\"a\"", "<object id=\"t\" type=\"text\"/>") + "</Quest>",
         "level a, scene \"s\", object \"t\": type \"text\" is neither \"image\" nor \"clip\""},
        {"a size in words", clip("size=\"big wide\""),
         "level a, scene \"s\", object \"o\": size=\"big wide\" is not two numbers"},
        {"one number for two", clip("offset=\"5\""), "offset=\"5\" is not two numbers"},
        {"flags beyond an int", clip("object_flags=\"4294967296\""),
         "object_flags=\"4294967296\" is not a whole number"},
        // What the game's reader would cut or leave unread.
        {"a packed colour past an int", clip("color=\"4294967295\""), "color=\"4294967295\" is not a colour"},
        {"a colour part past a short", clip("color=\"#70000 0 0 0\""), "color=\"#70000 0 0 0\" is not a colour"},
        {"hexadecimal sizes", clip("size=\"0x10 0x10\""), "size=\"0x10 0x10\" is not two numbers"},
        {"flags among blanks", clip("object_flags=\" 2\""), "object_flags=\" 2\" is not a whole number"},
        {"a group member of no type",
         "<Quest>" + level(" id=\"a\"", "<group id=\"g\"><object id=\"m\"/></group>") + "</Quest>",
         "group \"g\", object \"m\": type \"\" is neither"},
        {"an element of another name", "<Quest>" + level(" id=\"a\"", "<thing id=\"x\"/>") + "</Quest>",
         "holds \"thing\" where \"object\" belongs"},
        // What the game would lose or take for something else.
        {"a second objects list", "<Quest>" + level(" id=\"a\"", object + "</objects><objects>" + object) + "</Quest>",
         "level a, scene \"s\" has a second \"objects\" list"},
        {"a second areas list",
         "<Quest><level id=\"a\"><scene id=\"s\"><areas/><areas><area id=\"r\"/></areas></scene></level></Quest>",
         "level a, scene \"s\" has a second \"areas\" list"},
        {"two scenes with one id", "<Quest><level id=\"a\"><scene id=\"s\"/><scene id=\"s\"/></level></Quest>",
         "level a: two scenes have the id \"s\""},
        {"an object holding a list",
         "<Quest>" + level(" id=\"a\"", "<object id=\"o\" type=\"clip\"><areas><area id=\"r\"/></areas></object>") +
             "</Quest>",
         "level a, scene \"s\", object \"o\" holds \"areas\", which the game does not read there"},
        {"a point holding an element",
         "<Quest><level id=\"a\"><scene id=\"s\"><areas><area id=\"r\"><point offset=\"1 2\"><point/></point>"
         "</area></areas></scene></level></Quest>",
         "area \"r\", a point holds \"point\""},
        {"an id longer than a name", "<Quest>" + level(" id=\"" + std::string(88, 'x') + "\"") + "</Quest>",
         "level 1: id is longer than 87 bytes"},
        {"a picture id holding a NUL",
         "<Quest>" + level(" id=\"a\"", "<object id=\"o\" type=\"image\" image_id=\"door&#x0;open\"/>") + "</Quest>",
         "object \"o\": image_id holds a NUL byte"},
        // What a player's save of the level would not give back (the game refuses the level too).
        {"an object id that is not UTF-8",
         "<Quest>" + level(" id=\"a\"", "<object id=\"o\xff\" type=\"clip\"/>") + "</Quest>",
         "its saves would not read back: level \"a\", scene \"s\", object \"o\xff\": its id is not UTF-8"},
        {"a hint that is not UTF-8", "<Quest>" + level(" id=\"a\"", "<group id=\"g\" hint=\"\xc0\xaf\"/>") + "</Quest>",
         "its saves would not read back: level \"a\", scene \"s\", object \"g\": its hint is not UTF-8"},
        {"a colour part above a byte", clip("color=\"#300 0 0 0\""),
         "its saves would not read back: level \"a\", scene \"s\", object \"o\": its colour #300 0 0 0 has a part "
         "outside 0..255"},
        {"two objects with one id", "<Quest>" + level(" id=\"a\"", object + object) + "</Quest>",
         "its saves would not read back: level \"a\", scene \"s\": two of its objects have the id \"o\""},
        {"two areas with one id",
         "<Quest><level id=\"a\"><scene id=\"s\"><areas><area id=\"r\"/><area id=\"r\"/></areas></scene></level></Quest>",
         "its saves would not read back: level \"a\", scene \"s\": two of its areas have the id \"r\""},
        {"two group members with one id",
         "<Quest>" + level(" id=\"a\"", "<group id=\"g\">" + object + object + "</group>") + "</Quest>",
         "its saves would not read back: level \"a\", scene \"s\", group \"g\": two of its members have the id \"o\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir game;
        zqtest::TempDir scratch;
        const questtool::Run run = questtool::RunOnQuest(game, scratch, head + c.quest);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("zqquest: properties/quest.xml is refused: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(zqtest::ReadFile(game.File("properties/quest.bindump")), "old");
    }

    // Every kind of element with its numbers as the game writes them passes.
    zqtest::TempDir game;
    zqtest::TempDir scratch;
    // An id may be shared across lists: an object, a group's member and an area.
    const std::string whole = "<Quest>" +
                              level(" id=\"a\"", object + "<group id=\"g\" object_flags=\"2\">" + object + "</group>") +
                              "<level id=\"c\"><scene id=\"s\"><objects>" + object + "</objects><areas><area id=\"o\" "
                              "hint=\"Ünïcødé 東\"/></areas></scene></level>" +
                              level(" id=\"b\"", "<object id=\"c\" type=\"clip\" angle=\"-0.25\" color=\"#255 1 2 3\"/>"
                                              "<object id=\"d\" type=\"clip\" color=\"#0xff 0x80 010\"/>"
                                              "<object id=\"e\" type=\"image\" color=\"-1056964609\" size=\"1e2 -.5\"/>") +
                              "</Quest>";
    const questtool::Run run = questtool::RunOnQuest(game, scratch, head + whole, nullptr);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("zqquest: 3 levels, ", 0), 0u) << run.out;
}

// A quest the cache cannot hold (a text past its 16-bit size, which the check passes) is refused with
// the builder's reason on the terminal, the earlier cache kept; a quest of more levels than a fixed
// list took is checked whole and replaces it.
TEST(QuestTool, WhatTheCacheCannotHoldIsToldAndAnyNumberOfLevelsIsWritten)
{
    const std::string head = "<?xml version=\"1.0\"?>\n";
    std::string many;
    for (int i = 0; i < 257; ++i)
        many += "<level id=\"l" + std::to_string(i) + "\"><scene id=\"s\"/></level>";
    const struct {
        const char* what;
        std::string quest;
        int status;
        const char* said; // on standard error, or output when it succeeds
    } cases[] = {
        {"a 70 KB hint",
         "<Quest><level id=\"a\"><scene id=\"s\"><objects><object id=\"o\" type=\"clip\" hint=\"" +
             std::string(70000, 'h') + "\"/></objects></scene></level></Quest>",
         1,
         "zqquest: properties/quest.xml could not be built: text too long for its size field (object o) "
         "(in "},
        {"a hint holding a NUL, at which the cache would cut it",
         "<Quest><level id=\"a\"><scene id=\"s\"><objects><object id=\"o\" type=\"clip\" "
         "hint=\"a lamp&#x0;lit\"/></objects></scene></level></Quest>",
         1,
         "zqquest: properties/quest.xml could not be built: text holding a NUL byte, at which the cache "
         "would cut it (object o) (in "},
        {"257 levels", "<Quest>" + many + "</Quest>", 0, "zqquest: 257 levels, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir game;
        zqtest::TempDir scratch;
        const questtool::Run run = questtool::RunOnQuest(game, scratch, head + c.quest);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
        const std::string cache = zqtest::ReadFile(game.File("properties/quest.bindump"));
        if (c.status != 0) {
            EXPECT_EQ(cache, "old");
            continue;
        }
        qe::CQuestImageReader reader(reinterpret_cast<const uint8_t*>(cache.data()), cache.size());
        std::vector<std::string> ids;
        ASSERT_TRUE(reader.ListLevels(ids));
        ASSERT_EQ(ids.size(), 257u);
        EXPECT_EQ(ids.back(), "l256");
    }
}

// A game folder as the build leaves it, whose pack holds the quest file and its cache, with the loose
// cache beside it or not: the cache is made from the quest file, not taken from the pack, and the
// loose one is replaced.
TEST(QuestTool, AGameWhosePackHoldsTheCacheGetsItsCacheFromTheQuestFile)
{
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier cache" : "beside the pack alone");
        zqtest::TempDir game;
        zqtest::TempDir scratch;
        tooltest::PutSampleGame(game.Path());
        std::filesystem::create_directories(game.File("properties"));
        if (earlier)
            tooltest::Put(game.File("properties/quest.bindump"), "old");
        const questtool::Run run = questtool::RunQuestTool(game, scratch);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("zqquest: ", 0), 0u) << run.out;
        // What the build packed from the same quest file.
        zq::core::CGamePack::Reopen(game.Path());
        std::size_t size = 0;
        const uint8_t* packed = zq::core::CGamePack::Instance().GetFileData("properties/quest.bindump", &size);
        ASSERT_NE(packed, nullptr);
        EXPECT_TRUE(zqtest::ReadFile(game.File("properties/quest.bindump")) ==
                    std::string(reinterpret_cast<const char*>(packed), size));
        zq::core::CGamePack::Instance().ReleaseFileData(packed);
        zq::core::CGamePack::Reopen("");
    }
}

// Inputs kept from fuzzing the tool's check of a quest file (the sample's quest and parts of it, and
// any that once broke a promise of the check) run through the fuzz target's own check: files named
// valid-* pass it and are held whole by the game, the rest are refused with a reason.
TEST(QuestTool, KeptCheckInputsReplayWithoutFault)
{
    const zqtest::KeptInputCounts counts =
        zqtest::ReplayKeptInputs("quest_check", zqfuzz::CheckQuestToolInput);
    EXPECT_GT(counts.valid, 0);
    EXPECT_GT(counts.invalid, 0);
}
