/*
 * Checks how the application reads game.xml: product, company, window title and debug level, with
 * string ids looked up in properties/strings.xml. It also covers the defaults when the file is
 * missing, the data folder's path and permissions, and the all_on_demand flag handed to the
 * texture and audio managers. Each case writes the game files, builds the application with MakeApp
 * and checks its getters. It then resets m_App so the next case reads the files afresh.
 */
#include "AppFixture.h"

#include "engine/core/Settings.h"
#include "engine/graphics/TextureManager.h"
#include "engine/misc/TextConvert.h"
#include "engine/sound/AudioManager.h"

#include <filesystem>
#include <sys/stat.h>

using namespace apptest;
using zq::core::CApplication;

namespace {

// Wraps the attributes in one self-closing settings element; empty attributes give "<settings />".
std::string GameXml(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings " + attributes + "/>\n";
}

// Ids 17, 4 and 9 are the ones the "$17", "$4" and "$9" values below refer to; the title of id 17
// is UTF-8.
const char kStrings[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                        "<s id=\"17\">Quest of \xC3\x89lan</s><s id=\"4\">Studio Four</s><s id=\"9\">The Title</s>"
                        "</strings>\n";

} // namespace

TEST_F(AppTest, GameXmlSettingsAndTheTitleRule)
{
    struct Case {
        std::string attributes;
        const wchar_t* product;
        const wchar_t* company;
        const wchar_t* title;
        unsigned debug;
    };
    const Case cases[] = {
        {"product=\"Quest\" version=\"203\"", L"Quest", L"Vorlane Kestrin", L"Quest 2.3", 0},
        {"product=\"Quest\" version=\"203\" full_version=\"2.3 beta\"", L"Quest", L"Vorlane Kestrin",
         L"Quest 2.3 beta", 0},
        // Product, company and title may be string ids; the full version is taken as it is.
        {"product=\"$17\" company=\"$4\" full_version=\"$9\" debug=\"2\"", L"Quest of \u00c9lan", L"Studio Four",
         L"Quest of \u00c9lan $9", 2},
        {"product=\"Quest\" window_title=\"$9\" version=\"1\"", L"Quest", L"Vorlane Kestrin", L"The Title", 0},
    };
    std::filesystem::create_directory(m_Game.File("properties"));
    WriteGameFile("properties/strings.xml", kStrings);
    for (const Case& c : cases) {
        WriteGameFile("game.xml", GameXml(c.attributes));
        TestApplication& app = MakeApp();
        EXPECT_EQ(app.GetProduct(), c.product) << c.attributes;
        EXPECT_EQ(app.GetCompany(), c.company) << c.attributes;
        EXPECT_EQ(app.GetWindowTitle(), c.title) << c.attributes;
        EXPECT_EQ(app.GetDebugLevel(), c.debug) << c.attributes;
        EXPECT_EQ(app.GetAppDataFolder(), zq::misc::Utf8ToWide(m_Data.Path()) + L"/" + c.company + L"/" + c.product);
        EXPECT_TRUE(std::filesystem::is_directory(zq::misc::WideToUtf8(app.GetAppDataFolder())));
        // The raw settings tree keeps the product attribute under its settings child.
        EXPECT_EQ(app.GetSettings().GetChild("settings").GetValue("product").empty(), false);
        m_App.reset();
    }
}

TEST_F(AppTest, WithoutGameXmlEverySettingKeepsItsDefault)
{
    TestApplication& app = MakeApp();
    EXPECT_EQ(app.GetProduct(), L"");
    EXPECT_EQ(app.GetCompany(), L"Vorlane Kestrin");
    // An empty product and version 0 give a space followed by "0.0".
    EXPECT_EQ(app.GetWindowTitle(), L" 0.0");
    EXPECT_EQ(app.GetDebugLevel(), 0u);
    // With an empty product, the folder stops at the company.
    EXPECT_EQ(app.GetAppDataFolder(), zq::misc::Utf8ToWide(m_Data.Path()) + L"/Vorlane Kestrin");
}

TEST_F(AppTest, NamesFromGameXmlStayInsideTheDataFolder)
{
    WriteGameFile("game.xml", GameXml("company=\"..\" product=\"../../escape\""));
    TestApplication& app = MakeApp();
    EXPECT_EQ(app.GetProduct(), L"../../escape");
    // Each name becomes one path part: ".." alone becomes "_", and each "/" becomes "_", so
    // "../../escape" becomes ".._.._escape". The product itself is kept as written.
    EXPECT_EQ(app.GetAppDataFolder(), zq::misc::Utf8ToWide(m_Data.Path()) + L"/_/.._.._escape");
    EXPECT_TRUE(std::filesystem::exists(m_Data.File("_/.._.._escape/log.zqlog")));
}

// The data folder holds the log (and, under it, the saves): a folder made before with looser bits
// is made the user's alone, as is a new one under a permissive umask.
TEST_F(AppTest, TheDataFolderIsTheUsersAlone)
{
    const mode_t mask = ::umask(002);
    WriteGameFile("game.xml", GameXml("product=\"Quest\""));
    std::filesystem::create_directories(m_Data.File("Vorlane Kestrin/Quest"));
    ::chmod(m_Data.File("Vorlane Kestrin/Quest").c_str(), 0775);
    MakeApp();
    m_App.reset();
    // "Other" does not exist yet, so it is made under the permissive umask.
    WriteGameFile("game.xml", GameXml("product=\"Other\""));
    MakeApp();
    m_App.reset();
    // Without a company or product name the folder is the user's data folder: not ours to change.
    ::chmod(m_Data.Path().c_str(), 0755);
    WriteGameFile("game.xml", GameXml("company=\"\""));
    MakeApp();
    ::umask(mask);
    struct stat root {};
    ASSERT_EQ(::stat(m_Data.Path().c_str(), &root), 0);
    EXPECT_EQ(root.st_mode & 07777, 0755u);
    for (const char* folder : {"Vorlane Kestrin/Quest", "Vorlane Kestrin/Other"}) {
        struct stat st {};
        ASSERT_EQ(::stat(m_Data.File(folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
        ASSERT_EQ(::stat(m_Data.File(std::string(folder) + "/log.zqlog").c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << folder;
    }
}

TEST_F(AppTest, AllOnDemandGoesToTheTextureAndAudioManagers)
{
    struct Case {
        const char* attribute;
        bool onDemand;
    };
    // Only a missing attribute or exactly "true" gives on demand; "TRUE" and "1" give false.
    const Case cases[] = {{"", true}, {"all_on_demand=\"true\"", true}, {"all_on_demand=\"false\"", false},
                          {"all_on_demand=\"TRUE\"", false}, {"all_on_demand=\"1\"", false}};
    for (const Case& c : cases) {
        WriteGameFile("game.xml", GameXml(c.attribute));
        // Both managers are singletons set to the opposite value first, so a pass shows the
        // application set them and not an earlier case.
        zq::core::CTextureManager::Instance().SetAllOnDemand(!c.onDemand);
        zq::core::CAudioManager::Instance().SetLoadOnDemand(!c.onDemand);
        TestApplication& app = MakeApp();
        // The flags are checked only after Init.
        ASSERT_TRUE(app.Init());
        EXPECT_EQ(zq::core::CTextureManager::Instance().IsAllOnDemand(), c.onDemand) << c.attribute;
        EXPECT_EQ(zq::core::CAudioManager::Instance().IsLoadOnDemand(), c.onDemand) << c.attribute;
        m_App.reset();
    }
}
