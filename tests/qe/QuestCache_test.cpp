#include "QuestTestSupport.h"

#include "engine/core/GamePack.h"
#include "qe/Quest.h"
#include "qe/QuestData.h"
#include "qe/QuestImageBuilder.h"
#include "qe/QuestImageReader.h"
#include "qe/QuestRecords.h"
#include "support/CurrentFolder.h"
#include "support/FileSizeLimit.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <cstdlib>
#include <cstring>

using namespace questtest;
using qe::CLevel;
using qe::CQuestImageBuilder;
using qe::CQuestImageReader;

namespace {

// Every kind of block: images with and without colour, a clip with use alpha, an object of another
// type, a group with a nested group, areas with points (an element of another name among them),
// texts of several lengths, three scenes.
const char kQuest[] =
    "<Quest>"
    "<level id=\"cellar\"><scene id=\"dark\"/></level>"
    "<level id=\"house\" s1=\"abcd\" s2=\"abc\" sound1=\"box\">"
    "<scene id=\"A\" size=\"800 600\" offset=\"1 2\" flags=\"1\" script=\"show('A')\"><objects>"
    "<object type=\"image\" id=\"lamp\" hint=\"a lamp\" image_id=\"puff\" offset=\"100 100\" size=\"16 8\" angle=\"0.5\""
    " s1=\"take('lamp')\" sound=\"clink\" editor_flags=\"4\"/>"
    "<object type=\"image\" id=\"red\" image_id=\"puff\" color=\"#255 255 0 0\" offset=\"10 10\" size=\"4 4\"/>"
    "<object type=\"text\" id=\"words\"/>"
    "<object type=\"clip\" id=\"clock\" clip_id=\"stage\" use_alpha=\"true\" offset=\"200 100\" size=\"100 50\"/>"
    "<group id=\"door\" hint=\"the door\" s1=\"open_door()\">"
    "<object type=\"image\" id=\"closed\" image_id=\"puff\" offset=\"300 200\" size=\"32 16\"/>"
    "<group id=\"inner\"><object type=\"image\" id=\"deep\" image_id=\"puff\"/></group>"
    "<object type=\"image\" id=\"open\" object_flags=\"2\" image_id=\"puff\" offset=\"300 200\" size=\"32 16\"/>"
    "</group></objects>"
    "<areas><area id=\"rug\" hint=\"a rug\" s2=\"enter()\" s3=\"leave()\">"
    "<point offset=\"0 0\"/><note/><point offset=\"10 0\"/><point offset=\"10 10\"/></area>"
    "<area id=\"bare\"/></areas></scene>"
    "<scene id=\"B\"><objects><object type=\"image\" id=\"lamp\" image_id=\"puff\"/></objects></scene>"
    "<scene id=\"C\" flags=\"2\"/>"
    "</level></Quest>";

class QuestCacheTest : public QuestTest {
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        DeclareClips("<Clip id=\"stage\" x=\"0\" y=\"0\" w=\"100\" h=\"50\"/>");
        m_Image = Build(kQuest);
    }
    void TearDown() override
    {
        qe::CQuestData::DestroyInstance();
        QuestTest::TearDown();
    }

    static std::vector<uint8_t> Build(const std::string& xml)
    {
        zq::core::CSettings document;
        EXPECT_TRUE(Parse(document, xml));
        CQuestImageBuilder builder;
        EXPECT_TRUE(builder.Build(document));
        return builder.TakeImage();
    }

    static boost::intrusive_ptr<CLevel> FromXml(const std::string& xml, const char* id)
    {
        zq::core::CSettings document;
        EXPECT_TRUE(Parse(document, xml));
        qe::CQuest quest;
        quest.LoadFrom(document);
        return quest.GetLevelById(id);
    }

    static boost::intrusive_ptr<CLevel> FromImage(const std::vector<uint8_t>& image, const char* id)
    {
        CQuestImageReader reader(image.data(), image.size());
        return reader.CreateLevel(id);
    }

    // Offset of the first record whose embedded name is the text (its length and capacity fields,
    // then the text and its NUL).
    std::size_t FindName(const char* text) const
    {
        const std::size_t length = std::strlen(text);
        for (std::size_t at = 0; at + 96 <= m_Image.size(); ++at) {
            uint16_t fields[2];
            std::memcpy(fields, m_Image.data() + at, sizeof(fields));
            if (fields[0] == length && fields[1] == 88 && std::memcmp(m_Image.data() + at + 8, text, length + 1) == 0)
                return at;
        }
        ADD_FAILURE() << text;
        return 0;
    }

    std::vector<uint8_t> m_Image;
};

template <typename T>
void Put(std::vector<uint8_t>& image, std::size_t at, T value)
{
    std::memcpy(image.data() + at, &value, sizeof(T));
}

} // namespace

TEST_F(QuestCacheTest, CacheLevelEqualsTheXmlLevelObjectByObject)
{
    const auto xml = FromXml(kQuest, "house");
    const auto cached = FromImage(m_Image, "house");
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(cached, nullptr);
    // The cache builds the scenes in the reverse order of the file.
    std::vector<std::string> order;
    for (const auto& scene : cached->GetScenes())
        order.push_back(scene->GetId());
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
    ExpectSameLevel(*xml, *cached, true);
    // The rug's points on both paths: every "point" of the area, the note between them skipped.
    for (const auto& level : {xml, cached})
        EXPECT_EQ(static_cast<qe::CArea*>(level->FindObjectById("rug", false, false))->EnumPoints(), 3u);

    // An object without a colour is white on both paths, so it is drawn.
    EXPECT_EQ(cached->FindObjectById("lamp", false, false)->GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(cached->FindObjectById("red", false, false)->GetColor(), Color(255, 255, 0, 0));
    // What the cache leaves out: editor flags and sound names.
    EXPECT_EQ(xml->FindObjectById("lamp", false, false)->GetFlags(), 4);
    EXPECT_EQ(cached->FindObjectById("lamp", false, false)->GetFlags(), 0);
    EXPECT_EQ(static_cast<qe::CSceneObject*>(cached->FindObjectById("lamp", false, false))->GetSound(), "");
    EXPECT_EQ(cached->GetSound(CLevel::SoundMovingToABox), "");

    // Every call makes a new level.
    const auto again = FromImage(m_Image, "house");
    EXPECT_NE(again, cached);
    EXPECT_NE(again->GetScenes().front(), cached->GetScenes().front());
    ExpectSameLevel(*xml, *again, true);
    EXPECT_NE(FromImage(m_Image, "cellar"), nullptr);
    EXPECT_EQ(FromImage(m_Image, "attic"), nullptr);
}

TEST_F(QuestCacheTest, TextsArePaddedToWholeWordsWithAZero)
{
    EXPECT_EQ(qe::QuestTextSize(0), 0u);
    EXPECT_EQ(qe::QuestTextSize(3), 4u);
    EXPECT_EQ(qe::QuestTextSize(4), 8u);
    // The house's record is followed by its scripts: "abcd" in 8 bytes, "abc" in 4.
    const std::size_t record = FindName("house");
    qe::QuestLevelRecord level;
    std::memcpy(&level, m_Image.data() + record, sizeof(level));
    EXPECT_EQ(level.scriptSizes[0], 8u);
    EXPECT_EQ(level.scriptSizes[1], 4u);
    EXPECT_EQ(level.sceneCount, 3u);
    EXPECT_EQ(record + level.blockSize, m_Image.size());
    EXPECT_EQ(std::memcmp(m_Image.data() + record + sizeof(level), "abcd\0\0\0\0abc\0", 12), 0);
}

// Bytes that are not UTF-8 are kept as the quest file has them, as the quest file's level has them.
TEST_F(QuestCacheTest, TextsAreKeptAsWritten)
{
    const std::string xml =
        "<Quest><level id=\"l\" s1=\"say('caf\xe9')\"><scene id=\"s\" script=\"x\xff\">"
        "<objects><object type=\"image\" id=\"o\" image_id=\"puff\" s2=\"\xc0\xaf\"/></objects>"
        "</scene></level></Quest>";
    const auto cached = FromImage(Build(xml), "l");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->GetLuaScript(CLevel::ScriptLevel), "say('caf\xe9')");
    ExpectSameLevel(*FromXml(xml, "l"), *cached, true);
}

TEST_F(QuestCacheTest, ScriptsLargerThanTheOldScratchBufferAreWritten)
{
    // One unit far over 128 KB: a scene script (32-bit size) builds; an object script too long for
    // its 16-bit size is refused with a log line rather than cut.
    const std::string big(300000, 'x');
    const std::string xml = "<Quest><level id=\"l\"><scene id=\"s\" script=\"" + big + "\"/></level></Quest>";
    const auto level = FromImage(Build(xml), "l");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetScenes().front()->GetScript(), big);

    zqtest::LogCapture log;
    zq::core::CSettings document;
    ASSERT_TRUE(Parse(document, "<Quest><level id=\"l\"><scene id=\"s\"><objects><object type=\"image\" s1=\"" +
                                    std::string(70000, 'y') + "\"/></objects></scene></level></Quest>"));
    CQuestImageBuilder builder;
    EXPECT_FALSE(builder.Build(document));
    EXPECT_TRUE(log.Contains("text too long")) << log.Text();
}

TEST_F(QuestCacheTest, NamesGetTheirTrueHashAndAStoredOneMustBeIt)
{
    // The texture is found by the name's hash, computed again: a stored hash of 0 (none) does not
    // matter; one that is not the name's tells of a name damaged in the file.
    const std::size_t name = FindName("puff");
    const uint16_t hash = zq::String<char, 88>("puff").ComputeHash();
    const struct {
        const char* what;
        uint16_t stored;
        char last; // the name's last byte
        bool built;
    } cases[] = {
        {"its hash", hash, 'f', true},
        {"none", 0, 'f', true},
        {"another hash", uint16_t(hash ^ 0x1234), 'f', false},
        {"its hash, a byte of the name changed", hash, 'g', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = m_Image;
        Put<uint16_t>(image, name + 4, c.stored);
        image[name + 8 + 3] = static_cast<uint8_t>(c.last);
        zqtest::LogCapture log;
        const auto level = FromImage(image, "house");
        ASSERT_EQ(level != nullptr, c.built);
        if (!c.built) {
            EXPECT_TRUE(log.Contains("quest cache: damaged name: it does not match the hash stored with it"))
                << log.Text();
            continue;
        }
        const auto* lamp = static_cast<qe::CImageObject*>(level->FindObjectById("lamp", false, false));
        EXPECT_NE(lamp->GetImage().GetTexture(), nullptr);
    }
}

TEST_F(QuestCacheTest, DamagedImagesBuildNoLevelAndSayWhy)
{
    const std::size_t level = FindName("house");
    const std::size_t scene = FindName("A");
    const std::size_t lamp = FindName("lamp");
    const std::size_t door = FindName("door");
    const std::size_t rug = FindName("rug");
    const std::size_t doorGroup = door + sizeof(qe::QuestObjectRecord) + 12 + 12; // hint, s1
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"cut", [](auto& i) { i.resize(i.size() - 1); }, "outside the image"},
        {"level size 0", [&](auto& i) { Put<uint32_t>(i, level + 104, 0); }, "outside the image"},
        {"level size huge", [&](auto& i) { Put<uint32_t>(i, level + 104, 0xFFFFFFF0u); }, "outside the image"},
        {"scene count", [&](auto& i) { Put<uint32_t>(i, level + 100, 4000000000u); }, "past its block"},
        {"level script size", [&](auto& i) { Put<uint16_t>(i, level + 96, 0xFFFC); }, "past its block"},
        {"scene size", [&](auto& i) { Put<uint32_t>(i, scene + 120, 0x7FFFFFFFu); }, "scene size"},
        {"scene script", [&](auto& i) { Put<uint32_t>(i, scene + 116, 0xFFFFFFFFu); }, "past its block"},
        {"object count", [&](auto& i) { Put<uint16_t>(i, scene + 124, 60000); }, "past its block"},
        {"name length", [&](auto& i) { Put<uint16_t>(i, lamp, 200); }, "malformed name"},
        {"name unterminated", [&](auto& i) { std::memset(i.data() + lamp + 8, 'x', 88); }, "malformed name"},
        {"name capacity", [&](auto& i) { Put<uint16_t>(i, lamp + 2, 4); }, "malformed name"},
        {"hint unterminated", [&](auto& i) { i[lamp + sizeof(qe::QuestObjectRecord) + 7] = 'x'; }, "unterminated"},
        {"object kind", [&](auto& i) { Put<uint16_t>(i, lamp + 110, 9); }, "unknown object kind"},
        {"group size", [&](auto& i) { Put<uint32_t>(i, doorGroup, 0x80000000u); }, "group size"},
        {"group members", [&](auto& i) { Put<uint32_t>(i, doorGroup + 4, 1000000); }, "past its block"},
        {"area kind", [&](auto& i) { Put<uint16_t>(i, rug + 110, 2); }, "another kind"},
        {"area points", [&](auto& i) {
             Put<uint32_t>(i, rug + sizeof(qe::QuestObjectRecord) + 8 + 8 + 8 + 20, 0x40000000u);
         }, "area points"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = m_Image;
        c.damage(image);
        zqtest::LogCapture log;
        CQuestImageReader reader(image.data(), image.size());
        EXPECT_EQ(reader.CreateLevel("house"), nullptr) << c.what;
        EXPECT_NE(reader.GetError().find(c.reason), std::string::npos) << c.what << ": " << reader.GetError();
        EXPECT_TRUE(log.Contains("[quest][3]: quest cache: ")) << c.what << ": " << log.Text();
    }

    // Every byte changed in turn: a level or a refusal, never a read outside the image.
    for (std::size_t at = 0; at < m_Image.size(); at += 3) {
        std::vector<uint8_t> image = m_Image;
        image[at] ^= 0xA5;
        CQuestImageReader reader(image.data(), image.size());
        reader.CreateLevel("house");
    }
}

// A level whose saves would not read back into it is not made, with the reason: one whose ids or hints
// a save repairs (not UTF-8, kept so by the cache), whose colour a save packs into other parts, or
// whose list holds two elements of one id (both states would land on one). Ids shared across lists,
// or by elements of two scenes, read back and are made.
TEST_F(QuestCacheTest, ALevelWhoseSavesWouldNotReadBackIsNotMade)
{
    auto quest = [](const std::string& inside, const std::string& level = "a", const std::string& scene = "s") {
        return "<Quest><level id=\"" + level + "\"><scene id=\"" + scene + "\">" + inside + "</scene></level></Quest>";
    };
    auto image = [](const std::string& id, const std::string& more = std::string()) {
        return "<object type=\"image\" id=\"" + id + "\" image_id=\"puff\" " + more + "/>";
    };
    const struct {
        const char* what;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"a level id", quest("", "a\xff"), "level \"a\xff\": its id is not UTF-8"},
        {"a scene id", quest("", "a", "s\xc3"), "level \"a\", scene \"s\xc3\": its id is not UTF-8"},
        {"an object id", quest("<objects>" + image("o\xe2\x82") + "</objects>"),
         "level \"a\", scene \"s\", object \"o\xe2\x82\": its id is not UTF-8"},
        {"an object's hint", quest("<objects>" + image("o", "hint=\"caf\xe9\"") + "</objects>"),
         "level \"a\", scene \"s\", object \"o\": its hint is not UTF-8"},
        {"a group member's hint",
         quest("<objects><group id=\"g\">" + image("m", "hint=\"\xc0\xaf\"") + "</group></objects>"),
         "level \"a\", scene \"s\", group \"g\", member \"m\": its hint is not UTF-8"},
        {"an area's hint", quest("<areas><area id=\"r\" hint=\"\xed\xa0\x80\"/></areas>"),
         "level \"a\", scene \"s\", area \"r\": its hint is not UTF-8"},
        {"a part above a byte", quest("<objects>" + image("o", "color=\"#300 0 0 0\"") + "</objects>"),
         "level \"a\", scene \"s\", object \"o\": its colour #300 0 0 0 has a part outside 0..255"},
        {"a part below zero", quest("<objects>" + image("o", "color=\"# -1 0x7fff\"") + "</objects>"),
         "level \"a\", scene \"s\", object \"o\": its colour #-1 32767 255 255 has a part outside 0..255"},
        {"two objects", quest("<objects>" + image("o") + image("p") + image("o") + "</objects>"),
         "level \"a\", scene \"s\": two of its objects have the id \"o\""},
        {"a group and an object", quest("<objects><group id=\"o\"/>" + image("o") + "</objects>"),
         "level \"a\", scene \"s\": two of its objects have the id \"o\""},
        {"two members", quest("<objects><group id=\"g\">" + image("m") + image("m") + "</group></objects>"),
         "level \"a\", scene \"s\", group \"g\": two of its members have the id \"m\""},
        {"two areas", quest("<areas><area id=\"r\"/><area id=\"r\"/></areas>"), "level \"a\", scene \"s\": two of its areas have the id \"r\""},
        {"two scenes", "<Quest><level id=\"a\"><scene id=\"s\"/><scene id=\"s\"/></level></Quest>",
         "level \"a\": two scenes have the id \"s\""},
        {"no scene", "<Quest><level id=\"a\"/></Quest>", "level \"a\": it has no scene, so a save of it puts nothing back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        const std::vector<uint8_t> built = Build(c.xml);
        CQuestImageReader reader(built.data(), built.size());
        std::string id;
        std::size_t count = 0;
        ASSERT_TRUE(reader.ListLevels(&id, 1, count));
        EXPECT_EQ(reader.CreateLevel(id.c_str()), nullptr);
        EXPECT_EQ(reader.GetError(), std::string("its saves would not read back: ") + c.reason);
        EXPECT_TRUE(log.Contains("[quest][3]: quest cache: level \"" + id + "\" is refused, its saves would not read "
                                 "back: " + c.reason))
            << log.Text();
    }

    const std::string shared = "<Quest><level id=\"a\"><scene id=\"s\"><objects>" + image("o", "color=\"#255 0 128 255\"") +
                               "<group id=\"g\">" + image("o") + image("g") + "</group></objects>"
                               "<areas><area id=\"o\"/><area id=\"g\" hint=\"Ünïcødé 東\"/></areas></scene>"
                               "<scene id=\"t\"><objects>" + image("o") + "</objects></scene></level></Quest>";
    EXPECT_NE(FromImage(Build(shared), "a"), nullptr);
}

TEST_F(QuestCacheTest, DataLoadsTheCacheOrBuildsFromTheXmlAndSavesIt)
{
    zqtest::ScopedPack pack({});
    pack.WriteLoose("properties/quest.xml", std::string("<?xml version=\"1.0\"?>\n") + kQuest);
    qe::CQuestData& data = qe::CQuestData::Instance();
    EXPECT_EQ(data.CreateLevel("house"), nullptr); // nothing loaded yet
    EXPECT_FALSE(data.SaveImage());
    data.Load();
    EXPECT_TRUE(data.IsBuilt());
    EXPECT_EQ(std::vector<uint8_t>(data.GetImage(), data.GetImage() + data.GetImageSize()), m_Image);
    {
        zqtest::CurrentFolder folder(pack.Dir().Path());
        EXPECT_TRUE(data.SaveImage());
    }
    EXPECT_EQ(zqtest::ReadFile(pack.Dir().File("properties/quest.bindump")), std::string(m_Image.begin(), m_Image.end()));

    // Now the pack has the cache: it is used as it is.
    zq::core::CGamePack::Reopen(pack.Dir().Path());
    data.Load();
    EXPECT_FALSE(data.IsBuilt());
    EXPECT_FALSE(data.SaveImage());
    ASSERT_NE(data.CreateLevel("house"), nullptr);
    ExpectSameLevel(*FromXml(kQuest, "house"), *data.CreateLevel("house"), true);

    // A cache with another first word (the magic's bytes reversed) is refused: no fallback.
    std::vector<uint8_t> reversed = m_Image;
    std::reverse(reversed.begin(), reversed.begin() + 4);
    pack.WriteLoose("properties/quest.bindump", std::string(reversed.begin(), reversed.end()));
    zqtest::LogCapture log;
    data.Load();
    EXPECT_TRUE(log.Contains("caption: Error\nmessage: quest.bindump has incompatible version.")) << log.Text();
    EXPECT_EQ(data.GetImage(), nullptr);
    EXPECT_EQ(data.CreateLevel("house"), nullptr);
}

// game.pack rewritten in place after the cache was loaded, every byte of the cache with other ones:
// levels are made from what was loaded, as before.
TEST_F(QuestCacheTest, ACacheRewrittenInPlaceStillMakesTheLevelsItHeld)
{
    const std::string cache(m_Image.begin(), m_Image.end());
    for (const char filler : {'\0', '\xFF', '\x7F'}) {
        zqtest::ScopedPack pack({{"properties/quest.bindump", cache}});
        qe::CQuestData& data = qe::CQuestData::Instance();
        data.Load();
        ASSERT_NE(data.GetImage(), nullptr);
        ASSERT_FALSE(data.IsBuilt());
        pack.RewriteFile("properties/quest.bindump", 0, std::string(cache.size(), filler));
        const boost::intrusive_ptr<CLevel> level = data.CreateLevel("house");
        ASSERT_NE(level, nullptr) << int(filler);
        ExpectSameLevel(*FromXml(kQuest, "house"), *level, true);
        EXPECT_NE(data.CreateLevel("cellar"), nullptr);
    }
}

namespace questcache {

// Saves the cache built from the quest file over an earlier one past a file size limit of 64 bytes:
// 0 when the save fails and the earlier cache is as it was, nothing else left beside it.
int SaveOverAnEarlierCachePastALimit(const std::string& quest)
{
    zqtest::ScopedPack pack({});
    pack.WriteLoose("properties/quest.xml", quest);
    qe::CQuestData& data = qe::CQuestData::Instance();
    data.Load();
    if (!data.IsBuilt() || data.GetImageSize() <= 64)
        return 2;
    pack.WriteLoose("properties/quest.bindump", "an earlier cache");
    const zqtest::CurrentFolder folder(pack.Dir().Path());
    if (!zqtest::LimitFileSizes(64) || data.SaveImage())
        return 3;
    const bool kept = zqtest::ReadFile(pack.Dir().File("properties/quest.bindump")) == "an earlier cache";
    return kept && zqtest::FolderListing(pack.Dir().File("properties"), false).size() == 2 ? 0 : 4;
}

} // namespace questcache

// A cache the disk does not take whole is not saved at all: the earlier one stays for the next start.
TEST(QuestCacheDeathTest, ACacheThatCannotBeSavedWholeLeavesTheEarlierOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(questcache::SaveOverAnEarlierCachePastALimit(
                    std::string("<?xml version=\"1.0\"?>\n") + kQuest)),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(QuestCacheTest, AQuestFileThatCannotBeReadBuildsNothing)
{
    const std::string whole = std::string("<?xml version=\"1.0\"?>\n") + kQuest;
    const std::string texts[] = {
        whole.substr(0, whole.size() - 3),                                     // cut
        std::string("\x93\x11q\xff<<>\x01>", 9),                              // random bytes
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Quest>\n" + std::string(kQuest),   // a DOCTYPE
        "<?xml version=\"1.0\"?>\n<Quest><level-x id=\"house\"/></Quest>",    // a name it cannot read
    };
    qe::CQuestData& data = qe::CQuestData::Instance();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        zqtest::ScopedPack pack({});
        pack.WriteLoose("properties/quest.xml", text);
        zqtest::LogCapture log;
        data.Load();
        EXPECT_FALSE(data.IsBuilt());
        EXPECT_EQ(data.GetImage(), nullptr);
        EXPECT_EQ(data.CreateLevel("house"), nullptr);
        EXPECT_EQ(data.GetError().rfind("properties/quest.xml cannot be read: XML rejected at byte ", 0), 0u)
            << data.GetError();
        EXPECT_TRUE(log.Contains("[quest][3]: quest cache: " + data.GetError())) << log.Text();
    }
    // A readable file clears the reason.
    zqtest::ScopedPack pack({});
    pack.WriteLoose("properties/quest.xml", whole);
    data.Load();
    EXPECT_TRUE(data.IsBuilt());
    EXPECT_EQ(data.GetError(), "");
}

TEST_F(QuestCacheTest, WithoutAQuestFileTheImageIsTheMagicAlone)
{
    zqtest::ScopedPack pack({});
    qe::CQuestData& data = qe::CQuestData::Instance();
    data.Load();
    EXPECT_EQ(data.GetImageSize(), 4u);
    EXPECT_EQ(data.CreateLevel("house"), nullptr);
}
