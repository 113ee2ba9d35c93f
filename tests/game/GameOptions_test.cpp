/*
 * Tests the game options. New per-profile records take their defaults from
 * Constants/default_options. Records keyed by profile GUID are saved to and loaded from
 * options.xml in a saves folder. The tests check that load, save and load again give the same
 * options and the same file, and that a damaged file is handled. They also cover the snapshot that
 * RestoreOptions returns to, and how a screen mode and volumes are applied to an application on a
 * fake platform. Describe and Table render records as text, so whole tables compare in one
 * expectation.
 */
#include "SavesTestFolder.h"

#include "core/AppFixture.h"

#include "game/GameOptions.h"

#include "engine/core/Settings.h"
#include "engine/sound/AudioManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gametest::kDeclaration;
using gametest::SavesFolder;
using gametest::TextOf;
using tavo::CGameOptions;
using tavo::ProfileOptions;
using tavo::ScreenModeInfo;

namespace {

// The defaults of a new record. Described, they read "g 1 70 60.5 50 1.25".
const std::string kDefaults = "<Constants><default_options>"
                              "<option id=\"sound_volume\" value=\"70\"/>"
                              "<option id=\"music_volume\" value=\"60.5\"/>"
                              "<option id=\"voice_volume\" value=\"50\"/>"
                              "<option id=\"brightness\" value=\"1.25\"/>"
                              "<option id=\"dificulty_level\" value=\"1\"/>"
                              "<option id=\"full_screen\" value=\"true\"/>"
                              "</default_options></Constants>";

// "guid difficulty sound music voice brightness"
std::string Describe(const ProfileOptions& o)
{
    char text[256];
    // %g drops trailing zeros, so 70 prints as "70" and 60.5 as "60.5".
    std::snprintf(text, sizeof(text), "%s %d %g %g %g %g", o.Guid.c_str(), o.DificultyLevel, o.SoundVolume,
                  o.MusicVolume, o.VoiceVolume, o.Brightness);
    return text;
}

std::vector<std::string> Table(const CGameOptions& options)
{
    std::vector<std::string> rows;
    // Rows follow the table's own order. For example, "known" comes before "new".
    for (const auto& [guid, entry] : options.GetProfileOptionsTable())
        rows.push_back(Describe(entry));
    return rows;
}

// Options over a settings tree of their own and a saves folder, without an application.
class GameOptionsTest : public ::testing::Test {
protected:
    // Every Save and Load of the fixture goes to the temporary folder.
    GameOptionsTest() { m_Options.SetSavesFolder(m_Folder.Path()); }

    // Declared first, so it is in place before the options log anything and is destroyed after
    // them.
    zqtest::LogCapture m_Log;
    SavesFolder m_Folder;
    gametest::ParsedSettings m_Settings{kDefaults};
    // The options take the address of m_Settings, which is declared, and so built, before them.
    CGameOptions m_Options{&m_Settings};
};

} // namespace

TEST(GameOptionsDefaults, NewRecordsAndTheScreenModeTakeTheDefaultOptions)
{
    struct Case {
        std::string constants;
        const char* record;
        bool fullScreen;
    };
    // The second case has only a music volume. Every other value is 0, and without full_screen the
    // mode is windowed. In the third case, inf is refused like nan, and "TRUE" in capitals does
    // not count as true.
    const Case cases[] = {
        {kDefaults, "g 1 70 60.5 50 1.25", true},
        {"<Constants><default_options><option id=\"music_volume\" value=\"5\"/></default_options></Constants>",
         "g 0 0 5 0 0", false},
        // The first option of an id counts; not-a-number values are refused.
        {"<Constants><default_options><option id=\"sound_volume\" value=\"nan\"/>"
         "<option id=\"voice_volume\" value=\"3\"/><option id=\"voice_volume\" value=\"4\"/>"
         "<option id=\"brightness\" value=\"inf\"/><option id=\"full_screen\" value=\"TRUE\"/>"
         "</default_options></Constants>",
         "g 0 0 0 3 0", false},
        // Only direct children: Constants of the root, default_options of Constants, options of it.
        {"<Other><Constants><default_options><option id=\"sound_volume\" value=\"9\"/></default_options>"
         "</Constants></Other>",
         "g 0 0 0 0 0", false},
        {"<Constants><x><default_options><option id=\"sound_volume\" value=\"9\"/></default_options></x>"
         "</Constants>",
         "g 0 0 0 0 0", false},
        {"<Constants><default_options><x><option id=\"sound_volume\" value=\"9\"/></x></default_options>"
         "</Constants>",
         "g 0 0 0 0 0", false},
    };
    for (const Case& c : cases) {
        zqtest::LogCapture log;
        zq::core::CSettings settings;
        ASSERT_TRUE(settings.ParseXml(kDeclaration + c.constants));
        CGameOptions options(&settings);
        const ProfileOptions* entry = options.GetOrCreateProfileOptions("g");
        EXPECT_EQ(Describe(*entry), c.record) << c.constants;
        // A second request for the same GUID returns the same record instead of making another.
        EXPECT_EQ(options.GetOrCreateProfileOptions("g"), entry);
        // Width, height and depth stay 1024 x 768, not 32-bit, whatever the constants hold. Only
        // full screen follows them.
        const ScreenModeInfo mode = options.GetScreenMode();
        EXPECT_EQ(mode.Width, 1024);
        EXPECT_EQ(mode.Height, 768);
        EXPECT_FALSE(mode.Bpp32);
        EXPECT_EQ(mode.FullScreen, c.fullScreen) << c.constants;
    }
}

TEST_F(GameOptionsTest, SaveWritesTheStoredOptionsOfEveryProfileInByteOrder)
{
    // Byte order: upper case before lower case before anything past ASCII.
    for (const char* guid : {"\xC3\xA9t\xC3\xA9", "beta", "Alpha"})
        m_Options.GetOrCreateProfileOptions(guid);
    // Changed through the returned pointer. It reaches the file as "33.500".
    m_Options.GetOrCreateProfileOptions("beta")->SoundVolume = 33.5f;
    // Written once, in Common_Options, not per profile.
    m_Options.SetFullScreenMode(false);
    ASSERT_TRUE(m_Options.Save());
    // A whole number is written without decimals ("70"), and any other number with three
    // ("60.500").
    const std::string profile = "<option id=\"sound_volume\" value=\"70\" />\n"
                                "<option id=\"music_volume\" value=\"60.500\" />\n"
                                "<option id=\"voice_volume\" value=\"50\" />\n"
                                "<option id=\"brightness\" value=\"1.250\" />\n"
                                "<option id=\"dificulty_level\" value=\"1\" />\n"
                                "</profile_options>\n";
    std::string beta = profile;
    // Replaces the four characters "70" with their quotes, in beta's copy only.
    beta.replace(beta.find("\"70\""), 4, "\"33.500\"");
    // Byte order gives 'A' (0x41), then 'b' (0x62), then the 0xC3 that starts é.
    EXPECT_EQ(m_Folder.Read("options.xml"),
              kDeclaration + "<Options >\n<Common_Options >\n<option id=\"full_screen\" value=\"false\" />\n"
                             "</Common_Options>\n<Profiles_Options >\n"
                             "<profile_options guid=\"Alpha\" >\n" +
                  profile + "<profile_options guid=\"beta\" >\n" + beta +
                  "<profile_options guid=\"\xC3\xA9t\xC3\xA9\" >\n" + profile +
                  "</Profiles_Options>\n</Options>\n");
}

TEST_F(GameOptionsTest, ChangedOptionsReachTheFileOnlyThroughUpdateLocalSettings)
{
    // Choosing p1 makes its record with the defaults. The setters below change only the current
    // options, so the first save still writes "p1 1 70".
    m_Options.SetCurrentProfileOptions("p1");
    m_Options.SetSoundVolume(11);
    m_Options.SetDificultyLevel(0);
    ASSERT_TRUE(m_Options.Save());
    CGameOptions reader(&m_Settings);
    reader.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(Table(reader), (std::vector<std::string>{"p1 1 70 60.5 50 1.25"}));

    // Copies the current options into p1's stored record, so this save writes difficulty 0 and
    // sound 11.
    m_Options.UpdateLocalSettings();
    ASSERT_TRUE(m_Options.Save());
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(Table(reader), (std::vector<std::string>{"p1 0 11 60.5 50 1.25"}));
}

TEST_F(GameOptionsTest, UpdateLocalSettingsNeedsAProfileWithAStoredEntry)
{
    // With no current profile, there is no record to update and none is made.
    m_Options.SetSoundVolume(5);
    m_Options.UpdateLocalSettings();
    EXPECT_TRUE(m_Options.GetProfileOptionsTable().empty());
    m_Options.SetCurrentProfileOptions("p");
    // The failed load empties the table, and with it p's record, so the second update also finds
    // nothing to write to.
    ASSERT_TRUE(m_Options.LoadText(nullptr, 0) == false);
    m_Options.SetSoundVolume(5);
    m_Options.UpdateLocalSettings();
    EXPECT_TRUE(m_Options.GetProfileOptionsTable().empty());
}

TEST_F(GameOptionsTest, RestoreOptionsReturnsToTheLastSaveOrProfileSwitch)
{
    m_Options.SetCurrentProfileOptions("p");
    m_Options.SetSoundVolume(12);
    m_Options.SetBrightness(3);
    // Returns to the snapshot taken when p was chosen: 70 and 1.25.
    m_Options.RestoreOptions();
    EXPECT_EQ(m_Options.GetSoundVolume(), 70.0f);
    EXPECT_EQ(m_Options.GetBrightness(), 1.25f);

    m_Options.SetSoundVolume(12);
    m_Options.SetFullScreenMode(false);
    // The save takes a new snapshot: sound 12 and windowed.
    m_Options.Save();
    m_Options.SetSoundVolume(99);
    m_Options.SetScreenMode(ScreenModeInfo{640, 480, true, true});
    // Puts back only the screen mode. The width is 1024 again, while the sound volume stays 99.
    m_Options.RestoreResolution();
    EXPECT_EQ(m_Options.GetSoundVolume(), 99.0f);
    EXPECT_EQ(m_Options.GetScreenMode().Width, 1024);
    // Back to the snapshot of the save: 12 and not full screen.
    m_Options.RestoreOptions();
    EXPECT_EQ(m_Options.GetSoundVolume(), 12.0f);
    EXPECT_FALSE(m_Options.GetFullScreenMode());
}

TEST_F(GameOptionsTest, AProfileMissingFromTheFileGetsTheDefaultsAndAnEntry)
{
    // "known" appears twice, and the second block is read over the first. Sound 1 comes from the
    // first, difficulty 0 from the second, and the rest are defaults. The other element is
    // ignored.
    ASSERT_TRUE(m_Folder.Write("options.xml", kDeclaration +
                                                  "<Options><Common_Options><option id=\"full_screen\" value=\"false\"/>"
                                                  "</Common_Options><Profiles_Options>"
                                                  "<profile_options guid=\"known\">"
                                                  "<option id=\"sound_volume\" value=\"1\"/></profile_options>"
                                                  "<profile_options guid=\"known\">"
                                                  "<option id=\"dificulty_level\" value=\"0\"/></profile_options>"
                                                  "<other guid=\"x\"/>"
                                                  "</Profiles_Options></Options>"));
    // A load replaces the table, so this record is gone afterwards.
    m_Options.GetOrCreateProfileOptions("dropped by the load");
    ASSERT_TRUE(m_Options.Load());
    EXPECT_FALSE(m_Options.GetFullScreenMode());
    EXPECT_EQ(Table(m_Options), (std::vector<std::string>{"known 0 1 60.5 50 1.25"}));
    // A profile missing from the file gets the defaults and a stored entry, so the next save
    // writes it.
    m_Options.SetCurrentProfileOptions("new");
    EXPECT_EQ(Describe(m_Options.GetCurrentOptions()), "new 1 70 60.5 50 1.25");
    m_Options.Save();
    CGameOptions reader(&m_Settings);
    reader.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(Table(reader), (std::vector<std::string>{"known 0 1 60.5 50 1.25", "new 1 70 60.5 50 1.25"}));
}

// Two entries whose identities differ only in bytes that are not UTF-8 would be saved under one
// identity (a save writes U+FFFD for each such byte) and merge at the next load: the identities are
// read as a save writes them, so they are one entry at once, the later read over the earlier (as for
// any entry given twice), and load, save and load again give the same options. The log says both.
TEST_F(GameOptionsTest, IdentitiesAreReadAsASaveWritesThem)
{
    // Bytes 0xFF and 0xFE are not UTF-8. Each becomes U+FFFD (EF BF BD), so both GUIDs read as the
    // same identity. Sound 1 comes from the first block and music 2 from the second.
    ASSERT_TRUE(m_Folder.Write("options.xml", kDeclaration + "<Options><Profiles_Options>"
                                                             "<profile_options guid=\"x\xff\"><option id=\"sound_volume\" value=\"1\"/>"
                                                             "</profile_options><profile_options guid=\"x\xfe\">"
                                                             "<option id=\"music_volume\" value=\"2\"/></profile_options>"
                                                             "</Profiles_Options></Options>"));
    ASSERT_TRUE(m_Options.Load());
    const std::vector<std::string> read = {"x\xEF\xBF\xBD 1 1 2 50 1.25"};
    EXPECT_EQ(Table(m_Options), read);
    for (const std::string& line : {"[game][2]: " + m_Folder.File("options.xml") + " holds bytes that are not UTF-8",
                                    std::string("[game][2]: options.xml holds the options of the profile x\xEF\xBF\xBD "
                                                "twice: the later are read over the earlier")})
        EXPECT_TRUE(m_Log.Contains(line)) << line << "\n" << m_Log.Text();

    ASSERT_TRUE(m_Options.Save());
    CGameOptions reader(&m_Settings);
    reader.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(Table(reader), read);
    // The reader's text matches the file just saved.
    EXPECT_EQ(TextOf(reader), m_Folder.Read("options.xml"));
}

// A save writes a number with three decimals at most ("55.500"): a number the file holds with more,
// or in another form, is read as the save will write it, so that a load, a save and a load again
// hold the same options and write the same file.
TEST_F(GameOptionsTest, NumbersAreReadAsASaveWritesThem)
{
    // Traced: 99.99999 rounds to 100.000 and is written "100", and 1e-30 becomes 0. 0.0004 gives 0
    // while 0.0005 gives 0.001. 1e30 is written as the whole number the float holds.
    const struct {
        const char* id;
        const char* file;
        const char* saved; // and what the options hold, read from it
    } cases[] = {
        {"music_volume", "55.5002", "55.500"},
        {"music_volume", "5.55002e1", "55.500"},
        {"music_volume", "99.99999", "100"},
        {"sound_volume", "1e-30", "0"},
        {"brightness", "0.0004", "0"},
        {"brightness", "0.0005", "0.001"},
        {"brightness", "-2.718281828459045", "-2.718"},
        {"brightness", "8191.9996", "8192"},
        {"brightness", "-123456.7891", "-123456.789"},
        {"brightness", "1E+3", "1000"},
        {"brightness", "1e30", "1000000015047466219876688855040"},
    };
    const auto held = [](const CGameOptions& options) {
        const ProfileOptions& p = options.GetProfileOptionsTable().at("p");
        return std::vector<float>{p.SoundVolume, p.MusicVolume, p.VoiceVolume, p.Brightness};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "=" + c.file);
        const auto file = [&](const char* value) {
            return kDeclaration + "<Options><Profiles_Options><profile_options guid=\"p\"><option id=\"" +
                   c.id + "\" value=\"" + value + "\"/></profile_options></Profiles_Options></Options>";
        };
        // first loads the written file and saves it. second then reads the saved text, and must
        // hold the same floats as first.
        CGameOptions first(&m_Settings);
        first.SetSavesFolder(m_Folder.Path());
        ASSERT_TRUE(m_Folder.Write("options.xml", file(c.file)));
        ASSERT_TRUE(first.Load());
        ASSERT_TRUE(first.Save());
        const std::string saved = m_Folder.Read("options.xml");
        const std::string option = std::string("id=\"") + c.id + "\" value=\"" + c.saved + "\"";
        EXPECT_NE(saved.find(option), std::string::npos) << saved;

        // What the options hold is what the file the save wrote gives.
        CGameOptions second(&m_Settings);
        // This is the text form the save wrote, fed straight to LoadText.
        ASSERT_TRUE(second.LoadText(file(c.saved).data(), file(c.saved).size()));
        EXPECT_EQ(held(first), held(second));
        second.SetSavesFolder(m_Folder.Path());
        ASSERT_TRUE(second.Load());
        EXPECT_EQ(held(second), held(first));
        EXPECT_EQ(TextOf(second), saved);
    }
}

TEST_F(GameOptionsTest, ADamagedFileLeavesTheTableEmptyAndIsKeptAside)
{
    m_Options.GetOrCreateProfileOptions("before");
    // The XML is cut off with its elements left unclosed.
    const std::string damaged = kDeclaration + "<Options><Profiles_Options><profile_options guid=\"a\">";
    ASSERT_TRUE(m_Folder.Write("options.xml", damaged));
    // The failed load empties the table, including "before". Full screen keeps its default of
    // true. The file is copied aside as options.xml.damaged, and the log says so.
    EXPECT_FALSE(m_Options.Load());
    EXPECT_TRUE(m_Options.GetProfileOptionsTable().empty());
    EXPECT_TRUE(m_Options.GetFullScreenMode());
    EXPECT_EQ(m_Folder.Read("options.xml.damaged"), damaged);
    EXPECT_TRUE(m_Log.Contains("options.xml is damaged")) << m_Log.Text();
}

TEST_F(GameOptionsTest, AFailedSaveStillTakesTheSnapshot)
{
    CGameOptions options(&m_Settings);
    // A plain file used as the saves folder, so the save cannot open options.xml inside it.
    ASSERT_TRUE(m_Folder.Write("file", "x"));
    options.SetSavesFolder(zq::misc::Utf8ToWide(m_Folder.File("file")));
    options.SetSoundVolume(8);
    // The save fails, yet the snapshot is taken: RestoreOptions below returns to 8, not to the
    // value before it.
    EXPECT_FALSE(options.Save());
    EXPECT_TRUE(m_Log.Contains("Cannot open file to save")) << m_Log.Text();
    options.SetSoundVolume(9);
    options.RestoreOptions();
    EXPECT_EQ(options.GetSoundVolume(), 8.0f);
}

namespace {

// The options applied to an application on a fake platform that offers 800 x 600 in full screen.
class GameOptionsApplyTest : public apptest::AppTest {
protected:
    // The renderer designs at 1024 x 768 and offers two full-screen resolutions. The fake platform
    // records each mode it is asked for.
    GameOptionsApplyTest()
    {
        apptest::TestApplication& app = MakeApp();
        app.GetRenderer()->SetSourceResolution(1024, 768);
        app.GetRenderer()->SetAvailableResolutions(
            {zq::graphics::Resolution(1920, 1080, true), zq::graphics::Resolution(800, 600, true)});
    }

    using Mode = apptest::FakeSystemIntegration::ScreenMode;

    gametest::ParsedSettings m_Settings{kDefaults};
};

} // namespace

TEST_F(GameOptionsApplyTest, FullScreenAsksForTheDesktopModeAndTheFlagFollowsTheRenderer)
{
    struct Case {
        ScreenModeInfo mode;
        bool allowed;
        Mode applied;
        bool fullScreenAfter;
    };
    // A full-screen request for 800 x 600 is applied at 1920 x 1080, the first resolution offered.
    // Windowed requests keep their own size, even 640 x 480, which is not offered. When the
    // application refuses, no mode reaches the platform, ApplyOptionsChanges returns false, and
    // the flag stays windowed like the renderer.
    const Case cases[] = {
        {{800, 600, true, true}, true, {true, true, 1920, 1080}, true},
        {{800, 600, false, false}, true, {false, false, 800, 600}, false},
        {{640, 480, true, false}, true, {false, true, 640, 480}, false},
        // A refused change keeps the windowed mode in force.
        {{800, 600, true, true}, false, {false, false, 0, 0}, false},
    };
    for (const Case& c : cases) {
        CGameOptions options(&m_Settings);
        m_App->allowScreenMode = c.allowed;
        m_Platform.modes.clear();
        // SetScreenMode succeeds in every case, even when the application will refuse the change.
        EXPECT_TRUE(options.SetScreenMode(c.mode));
        const bool result = options.ApplyOptionsChanges();
        if (c.allowed) {
            ASSERT_EQ(m_Platform.modes.size(), 1u);
            EXPECT_EQ(m_Platform.modes[0], c.applied) << c.mode.Width;
        } else {
            EXPECT_TRUE(m_Platform.modes.empty());
            EXPECT_FALSE(result);
        }
        EXPECT_EQ(options.GetFullScreenMode(), c.fullScreenAfter) << c.mode.Width;
        EXPECT_EQ(options.GetFullScreenMode(), m_App->GetRenderer()->IsFullscreen());
        // Each case ends with changes allowed and the window at 1024 x 768, so the next one starts
        // alike.
        m_App->allowScreenMode = true;
        m_App->ChangeScreenMode(false, false, 1024, 768);
    }
}

TEST_F(GameOptionsApplyTest, SelectingAProfileAppliesItsScreenModeAndVolumes)
{
    // Destroyed here and at the end, so that Instance below makes a fresh manager and later tests
    // do not inherit these volumes.
    zq::core::CAudioManager::DestroyInstance();
    CGameOptions options(&m_Settings);
    options.GetOrCreateProfileOptions("loud")->SoundVolume = 150;
    m_Platform.modes.clear();
    // The default full_screen is true. Choosing a profile therefore makes one mode change, at 1920
    // x 1080, and applies the default volumes.
    options.SetCurrentProfileOptions("p");
    ASSERT_EQ(m_Platform.modes.size(), 1u);
    EXPECT_EQ(m_Platform.modes[0], (Mode{true, true, 1920, 1080}));
    EXPECT_TRUE(options.GetFullScreenMode());
    zq::core::CAudioManager& audio = zq::core::CAudioManager::Instance();
    EXPECT_EQ(audio.GetGroupVolume("music"), 60.5f);
    EXPECT_EQ(audio.GetGroupVolume("sound"), 70.0f);
    EXPECT_EQ(audio.GetGroupVolume("voice"), 50.0f);

    // The audio manager keeps volumes within 0..100.
    options.SetCurrentProfileOptions("loud");
    // The record's 150 reaches the audio manager as 100.
    EXPECT_EQ(audio.GetGroupVolume("sound"), 100.0f);
    options.SetMusicVolume(-5);
    // The -5 set above reaches the audio manager as 0.
    options.ApplyMusicChanges();
    EXPECT_EQ(audio.GetGroupVolume("music"), 0.0f);
    zq::core::CAudioManager::DestroyInstance();
}
