#include "SavesTestFolder.h"

#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "game/SavesFile.h"

#include "engine/core/Settings.h"
#include "engine/sound/AudioManager.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "support/ScopedDiskCalls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using gametest::kDeclaration;
using gametest::SavesFolder;
using gametest::TextOf;
using tavo::CGameOptions;
using tavo::CProfile;
using tavo::CProfileManager;
using zqtest::FileNames;

namespace {

// A manager over options of its own, whose defaults set the sound volume to 40; no application, so
// selecting a profile applies nothing.
class ProfileManagerTest : public ::testing::Test {
protected:
    ProfileManagerTest()
    {
        m_Manager.SetSavesFolder(m_Folder.Path());
        // A new current profile applies its music volume, which starts the audio library from the
        // build folder; a player's process (AsPlayer) may not pass the folders above a clone (a 0700
        // temporary one), so it is started here, before any such process forks.
        zq::core::CAudioManager::Instance();
    }

    zqtest::LogCapture m_Log;
    SavesFolder m_Folder;
    gametest::ParsedSettings m_Settings{"<Constants><default_options><option id=\"sound_volume\" value=\"40\"/>"
                                        "</default_options></Constants>"};
    CGameOptions m_Options{&m_Settings};
    CProfileManager m_Manager{m_Options};
};

bool IsGuidText(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TEST_F(ProfileManagerTest, NewProfilesHaveTheirOwnIdentityAndStartingValues)
{
    std::set<std::string> guids;
    for (int i = 0; i < 20; ++i) {
        const CProfile* profile = m_Manager.CreateProfile(L"p" + std::to_wstring(i), false);
        EXPECT_TRUE(IsGuidText(profile->GetGUID())) << profile->GetGUID();
        guids.insert(profile->GetGUID());
    }
    EXPECT_EQ(guids.size(), 20u);
    const CProfile& profile = *m_Manager.GetProfile(0u);
    EXPECT_EQ(profile.GetName(), L"p0");
    EXPECT_EQ(profile.GetGameGUID(), "");
    EXPECT_EQ(profile.GetStep(), "");
    EXPECT_EQ(profile.GetStepType(), -1);
    for (int value : {profile.GetPointsCount(), profile.GetHintsCount(), profile.GetThermometerPoints(),
                      profile.GetAlphaThermometerPoints(), profile.GetLevelState(), profile.GetHintsUseCount(),
                      profile.GetHintsUseFlag()})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(m_Manager.GetCurrentProfile(), nullptr);
    EXPECT_TRUE(m_Options.GetProfileOptionsTable().empty());
}

TEST_F(ProfileManagerTest, CreatingTheCurrentProfileSelectsItsDefaultOptions)
{
    m_Manager.CreateProfile(L"first", false);
    CProfile* profile = m_Manager.CreateProfile(L"second", true);
    EXPECT_EQ(m_Manager.GetCurrentProfile(), profile);
    EXPECT_EQ(m_Options.GetCurrentOptions().Guid, profile->GetGUID());
    EXPECT_EQ(m_Options.GetSoundVolume(), 40.0f);
    ASSERT_EQ(m_Options.GetProfileOptionsTable().count(profile->GetGUID()), 1u);
    EXPECT_EQ(m_Options.GetProfileOptionsTable().at(profile->GetGUID()).SoundVolume, 40.0f);
}

TEST_F(ProfileManagerTest, ByNameTheFirstOfTwoProfilesIsFoundRenamedDeletedAndSelected)
{
    CProfile* first = m_Manager.CreateProfile(L"twin", false);
    CProfile* second = m_Manager.CreateProfile(L"twin", false);
    EXPECT_EQ(m_Manager.GetProfile(L"twin"), first);
    EXPECT_EQ(m_Manager.GetProfile(1u), second);
    EXPECT_EQ(m_Manager.GetProfile(2u), nullptr);
    EXPECT_EQ(m_Manager.GetProfile(L"nobody"), nullptr);

    m_Manager.SetCurrentProfile(L"twin");
    EXPECT_EQ(m_Manager.GetCurrentProfile(), first);
    m_Manager.SetCurrentProfile(L"nobody");
    m_Manager.SetCurrentProfile(7u);
    EXPECT_EQ(m_Manager.GetCurrentProfile(), first);

    m_Manager.Rename(L"twin", L"renamed");
    EXPECT_EQ(first->GetName(), L"renamed");
    EXPECT_EQ(second->GetName(), L"twin");
    m_Manager.Rename(L"nobody", L"x");

    // Deleting by name takes the first twin: the current profile goes only when it is that one.
    m_Manager.Rename(L"renamed", L"twin");
    m_Manager.SetCurrentProfile(1u);
    EXPECT_TRUE(m_Manager.DeleteProfile(L"twin"));
    ASSERT_EQ(m_Manager.EnumProfiles(), 1u);
    EXPECT_EQ(m_Manager.GetProfile(0u), second);
    EXPECT_EQ(m_Manager.GetCurrentProfile(), second);
    m_Manager.CreateProfile(L"twin", false);
    EXPECT_TRUE(m_Manager.DeleteProfile(L"twin"));
    ASSERT_EQ(m_Manager.EnumProfiles(), 1u);
    EXPECT_EQ(m_Manager.GetCurrentProfile(), nullptr);
}

TEST_F(ProfileManagerTest, DeletingAnotherProfileKeepsTheCurrentOne)
{
    m_Manager.CreateProfile(L"a", false);
    CProfile* current = m_Manager.CreateProfile(L"b", true);
    m_Manager.CreateProfile(L"c", false);
    m_Manager.DeleteProfile(L"a");
    m_Manager.DeleteProfile(L"nobody");
    EXPECT_EQ(m_Manager.GetCurrentProfile(), current);
    EXPECT_EQ(m_Manager.EnumProfiles(), 2u);
    m_Manager.SetCurrentProfile(1u);
    EXPECT_EQ(m_Manager.GetCurrentProfile()->GetName(), L"c");
    EXPECT_EQ(current->GetName(), L"b");
}

namespace {

// Profiles a, b, c and c2 (c2 shares c's identity, as an edited file may have it), each with a level
// save and options in options.xml.
void WriteFourPlayers(const SavesFolder& folder)
{
    std::filesystem::create_directories(folder.File(""));
    for (const char* guid : {"aaa", "bbb", "ccc"})
        ASSERT_TRUE(folder.Write(std::string(guid) + ".sav", "<Save level_state=\"1\"/>"));
    std::string options = kDeclaration + "<Options><Profiles_Options>";
    for (const char* guid : {"aaa", "bbb", "ccc"})
        options += std::string("<profile_options guid=\"") + guid + "\"><option id=\"sound_volume\" value=\"7\"/>" +
                   "</profile_options>";
    ASSERT_TRUE(folder.Write("options.xml", options + "</Profiles_Options></Options>"));
    ASSERT_TRUE(folder.Write("saves.xml", kDeclaration + "<Profiles current_profile_name=\"a\">"
                                                         "<profile name=\"a\" guid=\"aaa\"/><profile name=\"b\" guid=\"bbb\"/>"
                                                         "<profile name=\"c\" guid=\"ccc\"/><profile name=\"c2\" guid=\"ccc\"/>"
                                                         "</Profiles>"));
}

// Every name in the saves folder with what it holds ("<folder>" for a folder).
std::map<std::string, std::string> Contents(const SavesFolder& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File(""))) {
        const std::string name = entry.path().filename().string();
        contents[name] = entry.is_directory() ? "<folder>" : folder.Read(name);
    }
    return contents;
}

// A run of the game on a saves folder: the options and profiles it reads there.
struct GameOnFolder {
    GameOnFolder(const zq::core::CSettings& constants, const SavesFolder& folder) : options(&constants), manager(options)
    {
        options.SetSavesFolder(folder.Path());
        manager.SetSavesFolder(folder.Path());
        loaded = options.Load() && manager.Load();
    }
    std::vector<std::wstring> Listed() const
    {
        std::vector<std::wstring> names;
        for (unsigned i = 0; i < manager.EnumProfiles(); ++i)
            names.push_back(manager.GetProfile(i)->GetName());
        return names;
    }
    std::set<std::string> WithOptions() const
    {
        std::set<std::string> guids;
        for (const auto& entry : options.GetProfileOptionsTable())
            guids.insert(entry.first);
        return guids;
    }

    CGameOptions options;
    CProfileManager manager;
    bool loaded = false;
};

// b's level save with a copy kept as damaged and the temporary file of a save that was killed.
const char* const kLeftOfB[] = {"bbb.sav.damaged", "bbb.sav.0123456789abcdef.tmp"};

// The four players, b with those files too.
void WriteFourPlayersBWithCopies(const SavesFolder& folder)
{
    WriteFourPlayers(folder);
    for (const char* name : kLeftOfB)
        ASSERT_TRUE(folder.Write(name, "<Save"));
}

// The names in the saves folder of b's files: its save and every file named after it.
std::set<std::string> NamesOfB(const SavesFolder& folder)
{
    std::set<std::string> names;
    for (const std::string& name : FileNames(folder.File("")))
        if (name.rfind("bbb.sav", 0) == 0)
            names.insert(name);
    return names;
}

} // namespace

// The current profile is stored by its identity: the second of two players of one name, chosen, is
// the current one after a restart. A file of an older version names the current profile alone (the
// first of that name is taken), as does one whose identity no profile has any more; of profiles
// sharing the identity (an edited file), the one of the stored name is taken.
TEST_F(ProfileManagerTest, TheCurrentProfileComesBackByItsIdentity)
{
    ASSERT_TRUE(m_Folder.Write("options.xml", kDeclaration + "<Options/>"));
    m_Manager.CreateProfile(L"twin", false);
    m_Manager.CreateProfile(L"twin", false);
    m_Manager.CreateProfile(L"other", false);
    m_Manager.SetCurrentProfile(1u);
    ASSERT_TRUE(m_Manager.Save());
    {
        GameOnFolder restarted(m_Settings, m_Folder);
        ASSERT_TRUE(restarted.loaded);
        EXPECT_EQ(restarted.manager.IndexOf(restarted.manager.GetCurrentProfile()), 1);
        EXPECT_EQ(restarted.options.GetCurrentOptions().Guid, m_Manager.GetProfile(1u)->GetGUID());
    }

    const std::string profiles = "<profile name=\"twin\" guid=\"aaa\"/><profile name=\"twin\" guid=\"bbb\"/>"
                                 "<profile name=\"c\" guid=\"ccc\"/><profile name=\"c2\" guid=\"ccc\"/>";
    const struct {
        const char* attributes;
        int current;
    } cases[] = {
        {"current_profile_name=\"twin\" current_profile_guid=\"bbb\"", 1},
        {"current_profile_name=\"twin\"", 0},
        {"current_profile_name=\"twin\" current_profile_guid=\"gone\"", 0},
        {"current_profile_name=\"twin\" current_profile_guid=\"\"", 0},
        {"current_profile_name=\"c2\" current_profile_guid=\"ccc\"", 3},
        {"current_profile_name=\"renamed\" current_profile_guid=\"ccc\"", 2},
        {"current_profile_guid=\"bbb\"", 1},
        {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        CGameOptions options(&m_Settings);
        CProfileManager manager(options);
        const std::string text = kDeclaration + "<Profiles " + c.attributes + ">" + profiles + "</Profiles>";
        ASSERT_TRUE(manager.LoadText(text.data(), text.size()));
        EXPECT_EQ(manager.IndexOf(manager.GetCurrentProfile()), c.current);
    }
}

// A profile listed without an identity (an edited file, or an older version's) is given one, which
// the start stores at once: every later start knows it by the same one, and so by the same save
// file. When saves.xml cannot be written the log says that the next start gives another.
TEST_F(ProfileManagerTest, AProfileWithoutAnIdentityIsGivenOneOnce)
{
    ASSERT_TRUE(m_Folder.Write("options.xml", kDeclaration + "<Options/>"));
    ASSERT_TRUE(m_Folder.Write("saves.xml", kDeclaration + "<Profiles current_profile_name=\"a\">"
                                                           "<profile name=\"a\"/><profile name=\"b\" guid=\"\"/>"
                                                           "<profile name=\"c\" guid=\"ccc\"/></Profiles>"));
    std::string given[2];
    {
        GameOnFolder first(m_Settings, m_Folder);
        ASSERT_TRUE(first.loaded);
        for (unsigned i = 0; i < 2; ++i) {
            given[i] = first.manager.GetProfile(i)->GetGUID();
            EXPECT_TRUE(IsGuidText(given[i])) << given[i];
            EXPECT_NE(m_Folder.Read("saves.xml").find("guid=\"" + given[i] + "\""), std::string::npos)
                << m_Folder.Read("saves.xml");
        }
        EXPECT_EQ(first.manager.GetCurrentProfile(), first.manager.GetProfile(0u));
        EXPECT_TRUE(m_Log.Contains("[game][1]: saves.xml listed 2 profiles without an identity: each has one now"))
            << m_Log.Text();
    }
    for (int start = 0; start < 2; ++start) {
        GameOnFolder again(m_Settings, m_Folder);
        ASSERT_TRUE(again.loaded);
        EXPECT_EQ(again.manager.GetProfile(0u)->GetGUID(), given[0]);
        EXPECT_EQ(again.manager.GetProfile(1u)->GetGUID(), given[1]);
        EXPECT_EQ(again.manager.GetProfile(2u)->GetGUID(), "ccc");
        EXPECT_EQ(again.manager.GetCurrentProfile(), again.manager.GetProfile(0u));
    }

    using zq::platform::AtomicFile;
    AtomicFile::Calls full = AtomicFile::SystemCalls();
    full.Open = [](const char*, int, mode_t) { return errno = ENOSPC, -1; };
    const std::string unwritable = kDeclaration + "<Profiles><profile name=\"d\"/></Profiles>";
    ASSERT_TRUE(m_Folder.Write("saves.xml", unwritable));
    {
        zqtest::ScopedDiskCalls disk(full);
        GameOnFolder game(m_Settings, m_Folder);
        EXPECT_TRUE(IsGuidText(game.manager.GetProfile(0u)->GetGUID()));
    }
    EXPECT_EQ(m_Folder.Read("saves.xml"), unwritable);
    EXPECT_TRUE(m_Log.Contains("[game][3]: saves.xml lists 1 profiles without an identity: the ones given cannot be "
                               "stored, so the next start gives others"))
        << m_Log.Text();
}

// A deleted profile leaves saves.xml first; then its level save, the copies kept of it as damaged
// and the temporary files that killed saves of them left (whole copies of the save) go, and its
// options, written as every saves file is. What another profile still uses (the same identity)
// stays until that one goes too; so do names the saves never give their temporary files, other
// files' temporaries and folders.
TEST_F(ProfileManagerTest, DeletingAProfileRemovesItsSaveAndItsOptions)
{
    WriteFourPlayers(m_Folder);
    // Level saves kept aside as damaged go with the save, whatever their number; so do temporary
    // files of either, also in the form earlier versions gave them (process id and counter).
    for (const char* copy : {"aaa.sav.damaged", "aaa.sav.damaged.3", "ccc.sav.damaged", "aaa.sav.0123456789abcdef.tmp",
                             "aaa.sav.4242-7.tmp", "aaa.sav.damaged.3.fedcba9876543210.tmp",
                             "aaa.sav.damaged.2.00000000000000ff.tmp", "ccc.sav.00000000000000ff.tmp"})
        ASSERT_TRUE(m_Folder.Write(copy, "<Save"));
    const std::set<std::string> notTheirs = {"aaa.sav.0123456789ABCDEF.tmp", "aaa.sav.0123456789abcde.tmp",
                                             "aaa.sav.tmp", "aaa.sav.0123456789abcdef.tmp.old",
                                             "xaaa.sav.0123456789abcdef.tmp", "aaa.sav.damaged.x.0123456789abcdef.tmp",
                                             "bbb.sav.0123456789abcdef.tmp"};
    for (const std::string& name : notTheirs)
        ASSERT_TRUE(m_Folder.Write(name, "not the game's"));
    const std::string folderOfThatName = "aaa.sav.1111111111111111.tmp";
    ASSERT_TRUE(std::filesystem::create_directory(m_Folder.File(folderOfThatName)));
    m_Options.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(m_Options.Load());
    ASSERT_TRUE(m_Manager.Load());
    const std::set<std::string> ofBAndC = {"bbb.sav", "ccc.sav", "ccc.sav.damaged", "ccc.sav.00000000000000ff.tmp",
                                           "options.xml", "saves.xml"};
    const std::set<std::string> ofB = {"bbb.sav", "options.xml", "saves.xml"};
    const struct {
        const wchar_t* name;
        bool deleted;
        std::vector<std::wstring> listed;
        std::set<std::string> files;
        std::set<std::string> options;
    } steps[] = {
        {L"a", true, {L"b", L"c", L"c2"}, ofBAndC, {"bbb", "ccc"}},
        {L"c", true, {L"b", L"c2"}, ofBAndC, {"bbb", "ccc"}},
        {L"c2", true, {L"b"}, ofB, {"bbb"}},
        {L"nobody", false, {L"b"}, ofB, {"bbb"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(zq::misc::WideToUtf8(step.name));
        EXPECT_EQ(m_Manager.DeleteProfile(step.name), step.deleted);
        std::set<std::string> files = step.files;
        files.insert(notTheirs.begin(), notTheirs.end());
        files.insert(folderOfThatName);
        EXPECT_EQ(FileNames(m_Folder.File("")), files);
        // Nothing is left to finish: saves.xml keeps no record of the deletion.
        EXPECT_EQ(m_Folder.Read("saves.xml").find("<deleted"), std::string::npos) << m_Folder.Read("saves.xml");
        GameOnFolder stored(m_Settings, m_Folder);
        ASSERT_TRUE(stored.loaded);
        EXPECT_EQ(stored.Listed(), step.listed);
        EXPECT_EQ(stored.WithOptions(), step.options);
        EXPECT_EQ(stored.options.GetProfileOptionsTable().at("bbb").SoundVolume, 7.0f);
    }
    for (const std::string& name : notTheirs)
        EXPECT_EQ(m_Folder.Read(name), "not the game's") << name;
    struct stat st {};
    ASSERT_EQ(::stat(m_Folder.File("options.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Once saves.xml lists the profile no more, its data goes; what cannot go yet is logged and stays
// recorded in saves.xml (also through later saves of the list), and the next start removes it once
// it can: a saves folder the player may change but not read (0300) loses the save, but its
// temporary files cannot be looked for there, which the next start with the folder readable again
// removes; options.xml that cannot be written keeps the options until the next start.
TEST_F(ProfileManagerTest, DataThatCannotBeRemovedYetIsLoggedAndGoesAtTheNextStart)
{
    using zq::platform::AtomicFile;
    AtomicFile::Calls optionsUnwritable = AtomicFile::SystemCalls();
    optionsUnwritable.Open = [](const char* path, int flags, mode_t mode) {
        if (std::strstr(path, "/options.xml.") != nullptr)
            return errno = ENOSPC, -1;
        return AtomicFile::SystemCalls().Open(path, flags, mode);
    };
    const struct {
        const char* what;
        mode_t mode;
        AtomicFile::Calls calls;
        std::vector<std::string> logged;
        // Files of b the deletion leaves, and the next start.
        std::set<std::string> left;
        std::set<std::string> leftAtTheNextStart;
        bool optionsLeft;
    } cases[] = {
        {"a saves folder the player cannot read",
         0300,
         AtomicFile::SystemCalls(),
         {"[game][2]: %s is removed, but not synced: Permission denied",
          "[game][3]: cannot remove the temporary files of %s: Permission denied"},
         {kLeftOfB[1]},
         {},
         false},
        {"options.xml that cannot be written", 0700, optionsUnwritable, {}, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavesFolder folder;
        WriteFourPlayersBWithCopies(folder);
        ASSERT_TRUE(folder.GiveToPlayer());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.File("")))
            ASSERT_TRUE(zqtest::AsPlayer::Give(entry.path().string()));
        ASSERT_EQ(::chmod(folder.File("").c_str(), c.mode), 0);
        const std::string before = m_Log.Text();
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      GameOnFolder game(m_Settings, folder);
                      if (!game.loaded)
                          return "not loaded";
                      {
                          zqtest::ScopedDiskCalls disk(c.calls);
                          if (!game.manager.DeleteProfile(L"b"))
                              return "not deleted";
                      }
                      // A later save of the list keeps what is left to finish.
                      game.manager.CreateProfile(L"d", false);
                      return game.manager.Save() ? "" : "not saved";
                  }),
                  "");
        ::chmod(folder.File("").c_str(), 0700);
        EXPECT_EQ(NamesOfB(folder), c.left);
        EXPECT_EQ(folder.Read("options.xml").find("guid=\"bbb\"") != std::string::npos, c.optionsLeft);
        const std::string saves = folder.Read("saves.xml");
        EXPECT_NE(saves.find("<deleted guid=\"bbb\""), std::string::npos) << saves;
        std::vector<std::string> logged = c.logged;
        logged.push_back("[game][3]: the profile b is deleted, but not all of its data yet; the next start removes the "
                         "rest");
        for (const std::string& line : logged) {
            char text[512];
            std::snprintf(text, sizeof(text), line.c_str(), folder.File("bbb.sav").c_str());
            EXPECT_TRUE(m_Log.Text().find(text, before.size()) != std::string::npos) << text << "\n" << m_Log.Text();
        }

        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      GameOnFolder next(m_Settings, folder);
                      if (!next.loaded || next.Listed() != std::vector<std::wstring>{L"a", L"c", L"c2", L"d"})
                          return "not the players left";
                      return next.WithOptions().count("bbb") == 0 ? "" : "b's options are back";
                  }),
                  "");
        EXPECT_EQ(NamesOfB(folder), c.leftAtTheNextStart);
        EXPECT_EQ(folder.Read("saves.xml").find("<deleted guid=\"bbb\"") != std::string::npos,
                  !c.leftAtTheNextStart.empty())
            << folder.Read("saves.xml");
        EXPECT_EQ(folder.Read("options.xml").find("bbb"), std::string::npos);
    }
}

// When saves.xml cannot be written (a saves folder the player may not change, a full disk, a disk
// failing at the rename), neither a deletion nor a creation changes anything: the deleted profile
// keeps its place in the list and stays current, its options stay; the new one is not made (null),
// and the current profile and its options stay; every file is as it was, and the log says why.
TEST_F(ProfileManagerTest, AChangeWhoseListCannotBeWrittenChangesNothing)
{
    using zq::platform::AtomicFile;
    AtomicFile::Calls failingRename = AtomicFile::SystemCalls();
    failingRename.Rename = [](const char*, const char*) { return errno = EIO, -1; };
    const struct {
        const char* what;
        mode_t mode;
        AtomicFile::Calls calls;
    } disks[] = {
        {"read-only folder", 0500, AtomicFile::SystemCalls()},
        {"full disk", 0700, zqtest::FullDiskCalls()},
        {"failing rename", 0700, failingRename},
    };
    const struct {
        const char* what;
        std::function<bool(CProfileManager&)> change;
        const char* logged;
    } changes[] = {
        {"deleting b", [](CProfileManager& manager) { return manager.DeleteProfile(L"b"); },
         "[game][3]: the profile b is not deleted: %s cannot be written"},
        {"creating d", [](CProfileManager& manager) { return manager.CreateProfile(L"d", true) != nullptr; },
         "[game][3]: the profile d is not created: %s cannot be written"},
    };
    for (const auto& disk : disks) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(disk.what) + ", " + change.what);
            SavesFolder folder;
            WriteFourPlayersBWithCopies(folder);
            GameOnFolder game(m_Settings, folder);
            ASSERT_TRUE(game.loaded);
            game.manager.SetCurrentProfile(L"b");
            const CProfile* b = game.manager.GetProfile(L"b");
            const std::map<std::string, std::string> before = Contents(folder);
            ASSERT_TRUE(folder.GiveToPlayer());
            ASSERT_EQ(::chmod(folder.File("").c_str(), disk.mode), 0);
            EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                          zqtest::ScopedDiskCalls calls(disk.calls);
                          if (change.change(game.manager))
                              return "changed";
                          if (game.Listed() != std::vector<std::wstring>{L"a", L"b", L"c", L"c2"} ||
                              game.manager.GetProfile(1u) != b)
                              return "not kept in its place";
                          if (game.manager.GetCurrentProfile() != b || game.options.GetCurrentOptions().Guid != "bbb")
                              return "no longer current";
                          const std::set<std::string> options{"aaa", "bbb", "ccc"};
                          return game.WithOptions() == options ? "" : "options changed";
                      }),
                      "");
            ::chmod(folder.File("").c_str(), 0700);
            EXPECT_EQ(Contents(folder), before);
            char line[512];
            std::snprintf(line, sizeof(line), change.logged, folder.File("saves.xml").c_str());
            EXPECT_TRUE(m_Log.Contains(line)) << line << "\n" << m_Log.Text();
        }
    }
}

// A profile is made only once saves.xml keeps it: the file is written at once, with the new profile
// current when it was made so, and the next start finds it.
TEST_F(ProfileManagerTest, ACreatedProfileIsInSavesXmlAtOnce)
{
    const CProfile* first = m_Manager.CreateProfile(L"first", false);
    ASSERT_NE(first, nullptr);
    const CProfile* second = m_Manager.CreateProfile(L"second", true);
    ASSERT_NE(second, nullptr);
    CGameOptions options(&m_Settings);
    CProfileManager next(options);
    next.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(next.Load());
    ASSERT_EQ(next.EnumProfiles(), 2u);
    EXPECT_EQ(next.GetProfile(0u)->GetGUID(), first->GetGUID());
    EXPECT_EQ(next.GetProfile(1u)->GetGUID(), second->GetGUID());
    EXPECT_EQ(next.GetCurrentProfile(), next.GetProfile(1u));
}

namespace {

constexpr int kKilled = 3;

// The disk calls of atomic saves and removals, the process killed before the one a countdown
// reaches: as a kill at that point would leave the files.
int g_CallsBeforeKill = 0;

void CountDownToKill()
{
    if (--g_CallsBeforeKill == 0)
        ::_exit(kKilled);
}

zq::platform::AtomicFile::Calls KillingCalls()
{
    // The calls not counted are the system's.
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    calls.Open = [](const char* path, int flags, mode_t mode) {
        CountDownToKill();
        return zq::platform::AtomicFile::SystemCalls().Open(path, flags, mode);
    };
    calls.Write = [](int fd, const void* data, size_t size) {
        CountDownToKill();
        return zq::platform::AtomicFile::SystemCalls().Write(fd, data, size);
    };
    calls.SyncFile = [](int fd) {
        CountDownToKill();
        return zq::platform::AtomicFile::SystemCalls().SyncFile(fd);
    };
    calls.Rename = [](const char* from, const char* to) {
        CountDownToKill();
        return zq::platform::AtomicFile::SystemCalls().Rename(from, to);
    };
    calls.SyncFolder = [](int fd) {
        CountDownToKill();
        return zq::platform::AtomicFile::SystemCalls().SyncFolder(fd);
    };
    return calls;
}

// The countdown to the kill starts now, on the disk calls of atomic saves and removals.
void KillBeforeDiskCall(int call)
{
    g_CallsBeforeKill = call;
    zq::platform::AtomicFile::SetCallsForTest(KillingCalls());
}

// Runs the steps in a child process, as a run of the game: its exit code, kKilled when the kill
// came, 0 when the steps answered true and 1 when they answered false; -1 when it ended otherwise.
int RunInChild(const std::function<bool()>& steps)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(steps() ? 0 : 1);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What the saves folder holds of b and whether saves.xml still records its deletion.
std::set<std::string> FilesOfB(const SavesFolder& folder)
{
    std::set<std::string> names = NamesOfB(folder);
    if (folder.Read("saves.xml").find("<deleted") != std::string::npos)
        names.insert("<deleted> in saves.xml");
    return names;
}

// After a deletion of b that ran to its end, or was cut short and then finished by a start.
void ExpectBGoneWhole(const SavesFolder& folder, const GameOnFolder& after)
{
    EXPECT_EQ(after.Listed(), (std::vector<std::wstring>{L"a", L"c", L"c2"}));
    EXPECT_EQ(after.WithOptions(), (std::set<std::string>{"aaa", "ccc"}));
    EXPECT_EQ(FilesOfB(folder), std::set<std::string>{});
    EXPECT_EQ(FileNames(folder.File("")), (std::set<std::string>{"aaa.sav", "ccc.sav", "options.xml", "saves.xml"}));
    EXPECT_EQ(folder.Read("aaa.sav"), "<Save level_state=\"1\"/>");
}

} // namespace

// A deletion killed before any of its disk steps (each removal is followed by a folder sync, so a
// kill after it lands there too) leaves the profile listed with its level save, the copy kept as
// damaged, the temporary file and its options; or not listed, and then the next start removes
// whatever of it is left, so that no file of it remains. Kills land on both sides of each write of
// saves.xml.
TEST_F(ProfileManagerTest, AKillAtAnyStepOfADeletionLeavesTheProfileWholeOrUnlisted)
{
    int listed = 0;
    int finishedByTheStart = 0;
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE(killAt);
        ASSERT_LT(killAt, 200) << "the deletion never ends";
        SavesFolder folder;
        WriteFourPlayersBWithCopies(folder);
        const std::map<std::string, std::string> before = Contents(folder);
        const int status = RunInChild([&] {
            GameOnFolder game(m_Settings, folder);
            KillBeforeDiskCall(killAt);
            return game.loaded && game.manager.DeleteProfile(L"b");
        });
        ASSERT_TRUE(status == 0 || status == kKilled) << status;
        const bool unlisted = folder.Read("saves.xml").find("name=\"b\"") == std::string::npos;
        finishedByTheStart += unlisted && !FilesOfB(folder).empty() ? 1 : 0;
        GameOnFolder after(m_Settings, folder);
        ASSERT_TRUE(after.loaded);
        if (after.manager.GetProfile(L"b")) {
            ++listed;
            for (const char* name : {"bbb.sav", "bbb.sav.damaged", "bbb.sav.0123456789abcdef.tmp"})
                EXPECT_EQ(folder.Read(name), before.at(name)) << name;
            EXPECT_EQ(after.WithOptions().count("bbb"), 1u);
        } else {
            ExpectBGoneWhole(folder, after);
        }
        if (status == 0)
            break;
    }
    EXPECT_GT(listed, 0);
    EXPECT_GT(finishedByTheStart, 1);
}

// A start that finishes a deletion cut short and is killed at any step of it leaves the rest to the
// next start: the profile never comes back, and in the end no file of it remains.
TEST_F(ProfileManagerTest, AStartKilledWhileItFinishesADeletionLeavesTheRestToTheNextOne)
{
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE(killAt);
        ASSERT_LT(killAt, 200) << "the start never ends";
        SavesFolder folder;
        WriteFourPlayersBWithCopies(folder);
        // As the deletion's first write leaves it.
        ASSERT_TRUE(folder.Write("saves.xml", kDeclaration + "<Profiles current_profile_name=\"a\">"
                                                             "<profile name=\"a\" guid=\"aaa\"/><profile name=\"c\" guid=\"ccc\"/>"
                                                             "<profile name=\"c2\" guid=\"ccc\"/><deleted guid=\"bbb\"/>"
                                                             "</Profiles>"));
        const int status = RunInChild([&] {
            KillBeforeDiskCall(killAt);
            GameOnFolder game(m_Settings, folder);
            return game.loaded;
        });
        ASSERT_TRUE(status == 0 || status == kKilled) << status;
        if (status == 0) {
            EXPECT_EQ(FilesOfB(folder), std::set<std::string>{});
            break;
        }
        GameOnFolder next(m_Settings, folder);
        ASSERT_TRUE(next.loaded);
        ExpectBGoneWhole(folder, next);
    }
}

// Only what the recorded identity's deletion removes goes, and only while no listed profile uses it:
// an identity written as a path stays a name in the saves folder, and one whose save a listed profile
// has (an edited file: the same identity, or another spelling of the same file name) leaves that
// profile's data alone. Every file removed is logged. The records go, an empty one is passed over,
// and so is one whose save's name the system refuses (too long to be a file name): nothing can be
// there; and one whose save's name, or a copy's, is a folder: no save made it, so it stays with what
// it holds, logged, and the record goes all the same rather than wait for it at every start.
TEST_F(ProfileManagerTest, ARecordedDeletionRemovesTheFilesOfThatIdentityAlone)
{
    WriteFourPlayers(m_Folder);
    const std::vector<std::string> removed = {"bbb.sav", "bbb.sav.damaged.2", "bbb.sav.0123456789abcdef.tmp",
                                              ".._bbb.sav", ".._bbb.sav.damaged"};
    for (const std::string& name : removed)
        ASSERT_TRUE(m_Folder.Write(name, "<Save"));
    for (const char* name : {"bbb.sav.x", "xbbb.sav", ".._evil.sav"})
        ASSERT_TRUE(m_Folder.Write(name, "<Save"));
    ASSERT_TRUE(zqtest::WriteFile(m_Folder.File("../bbb.sav"), "outside"));
    for (const char* folder : {"fff.sav", "fff.sav.damaged"}) {
        ASSERT_TRUE(std::filesystem::create_directory(m_Folder.File(folder)));
        ASSERT_TRUE(m_Folder.Write(std::string(folder) + "/inside", "kept"));
    }
    const std::string tooLong(300, 'g');
    ASSERT_TRUE(m_Folder.Write("saves.xml", kDeclaration + "<Profiles current_profile_name=\"a\">"
                                                           "<deleted guid=\"bbb\"/><profile name=\"a\" guid=\"aaa\"/>"
                                                           "<deleted guid=\"../bbb\"/><deleted guid=\"ccc\"/>"
                                                           "<profile name=\"c\" guid=\"ccc\"/><deleted guid=\"\"/>"
                                                           "<profile name=\"e\" guid=\"../evil\"/>"
                                                           "<deleted guid=\"..\\evil\"/><deleted guid=\".._evil\"/>"
                                                           "<deleted guid=\"" + tooLong + "\"/>"
                                                           "<deleted guid=\"fff\"/>"
                                                           "<deleted guid=\"bbb\"/></Profiles>"));
    // Read from bytes, the records are kept for the file, and nothing is removed.
    const std::string text = m_Folder.Read("saves.xml");
    ASSERT_TRUE(m_Manager.LoadText(text.data(), text.size()));
    const std::string kept = TextOf(m_Manager);
    for (const std::string& guid : {std::string("bbb"), std::string("../bbb"), std::string("ccc"), tooLong})
        EXPECT_NE(kept.find("<deleted guid=\"" + guid + "\" />"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("<deleted guid=\"\""), std::string::npos) << kept;
    EXPECT_EQ(kept.find("<deleted guid=\"bbb\""), kept.rfind("<deleted guid=\"bbb\"")) << kept;
    EXPECT_NE(FileNames(m_Folder.File("")).count("bbb.sav"), 0u);

    GameOnFolder game(m_Settings, m_Folder);
    ASSERT_TRUE(game.loaded);
    EXPECT_EQ(game.Listed(), (std::vector<std::wstring>{L"a", L"c", L"e"}));
    EXPECT_EQ(FileNames(m_Folder.File("")),
              (std::set<std::string>{"aaa.sav", "ccc.sav", "bbb.sav.x", "xbbb.sav", ".._evil.sav", "fff.sav",
                                     "fff.sav.damaged", "options.xml", "saves.xml"}));
    for (const char* folder : {"fff.sav", "fff.sav.damaged"}) {
        EXPECT_EQ(m_Folder.Read(std::string(folder) + "/inside"), "kept");
        EXPECT_TRUE(m_Log.Contains("[game][2]: nothing to remove at " + m_Folder.File(folder) +
                                   ": a folder is there, which no save makes; it stays\n"))
            << folder << "\n" << m_Log.Text();
    }
    EXPECT_EQ(game.WithOptions(), (std::set<std::string>{"aaa", "ccc"}));
    EXPECT_EQ(zqtest::ReadFile(m_Folder.File("../bbb.sav")), "outside");
    EXPECT_EQ(m_Folder.Read("saves.xml").find("<deleted"), std::string::npos) << m_Folder.Read("saves.xml");
    for (const std::string& name : removed)
        EXPECT_TRUE(m_Log.Contains("[game][1]: removed " + m_Folder.File(name) + "\n")) << name << "\n" << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("[game][1]: nothing to remove at " + m_Folder.File(tooLong + ".sav") +
                               ": File name too long"))
        << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("[game][1]: 7 of 7 deletions cut short are finished")) << m_Log.Text();
    EXPECT_FALSE(m_Log.Contains("cannot remove")) << m_Log.Text();
}

// An edited list may give two profiles one name, or one save file: the same identity, two spellings
// of one file name, or identities that differ only in bytes that are not UTF-8 (read as a save writes
// them, U+FFFD for each, so they are one identity from the start and read back as they were read).
// All are kept and listed, the log says what was found, and deleting one of a name (by its profile)
// leaves the other's save.
TEST_F(ProfileManagerTest, ProfilesSharingANameOrASaveAreAllKeptAndLogged)
{
    std::filesystem::create_directories(m_Folder.File(""));
    for (const char* name : {"aaa.sav", "bbb.sav"})
        ASSERT_TRUE(m_Folder.Write(name, "<Save/>"));
    ASSERT_TRUE(m_Folder.Write("saves.xml", kDeclaration + "<Profiles current_profile_name=\"Ada\">"
                                                           "<profile name=\"Ada\" guid=\"aaa\"/><profile name=\"Ada\" guid=\"bbb\"/>"
                                                           "<profile name=\"c\" guid=\"ccc\"/><profile name=\"c2\" guid=\"ccc\"/>"
                                                           "<profile name=\"d\" guid=\"a/b\"/><profile name=\"e\" guid=\"a_b\"/>"
                                                           "<profile name=\"f\" guid=\"x\xff\"/><profile name=\"g\" guid=\"x\xfe\"/>"
                                                           "</Profiles>"));
    ASSERT_TRUE(m_Manager.Load());
    ASSERT_EQ(m_Manager.EnumProfiles(), 8u);
    EXPECT_EQ(m_Manager.GetProfile(6u)->GetGUID(), "x\xEF\xBF\xBD");
    EXPECT_EQ(m_Manager.GetProfile(7u)->GetGUID(), "x\xEF\xBF\xBD");
    const std::string folder = m_Folder.File("");
    for (const std::string& line :
         {std::string("saves.xml lists 2 profiles named \"Ada\": all are kept, and a lookup by name finds the first"),
          "saves.xml lists 2 profiles whose save is " + folder + "ccc.sav (identity ccc, and ccc)",
          "saves.xml lists 2 profiles whose save is " + folder + "a_b.sav (identity a/b, and a_b)",
          "saves.xml lists 2 profiles whose save is " + folder + "x\xEF\xBF\xBD.sav (identity x\xEF\xBF\xBD, and x\xEF\xBF\xBD)"})
        EXPECT_TRUE(m_Log.Contains("[game][2]: " + line)) << line << "\n" << m_Log.Text();

    // Saved and read again, the list is the same.
    ASSERT_TRUE(m_Manager.Save());
    CGameOptions options(&m_Settings);
    CProfileManager reader(options);
    reader.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(reader.Load());
    ASSERT_EQ(reader.EnumProfiles(), 8u);
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(reader.GetProfile(i)->GetName(), m_Manager.GetProfile(i)->GetName()) << i;
        EXPECT_EQ(reader.GetProfile(i)->GetGUID(), m_Manager.GetProfile(i)->GetGUID()) << i;
    }

    const CProfile* second = m_Manager.GetProfile(1u);
    ASSERT_TRUE(m_Manager.DeleteProfile(second));
    EXPECT_EQ(m_Manager.IndexOf(second), -1);
    EXPECT_FALSE(m_Manager.DeleteProfile(second));
    EXPECT_EQ(m_Manager.GetProfile(0u)->GetGUID(), "aaa");
    EXPECT_EQ(FileNames(m_Folder.File("")).count("bbb.sav"), 0u);
    EXPECT_EQ(m_Folder.Read("aaa.sav"), "<Save/>");
}

TEST_F(ProfileManagerTest, SaveWritesEveryProfileAndLoadAddsThemBackWithTheCurrentOne)
{
    CProfile* profile = m_Manager.CreateProfile(L"Zoë \"<&>\" 東", false);
    profile->SetGameGUID("run\"1");
    profile->SetStep("level_3");
    profile->SetStepType(CProfile::GameStepTypeComics);
    profile->SetPointsCount(10);
    profile->SetHintsCount(3);
    profile->SetThermometerPoints(-4);
    profile->SetAlphaThermometerPoints(5);
    profile->SetLevelState(CProfile::LevelStateTypeFinished);
    profile->SetHintsUseCount(2);
    profile->SetHintsUseFlag(1);
    m_Manager.CreateProfile(L"plain", true);
    ASSERT_TRUE(m_Manager.Save());

    const std::string text = m_Folder.Read("saves.xml");
    EXPECT_EQ(text, TextOf(m_Manager));
    EXPECT_EQ(text.rfind(kDeclaration + "<Profiles current_profile_name=\"plain\" current_profile_guid=\"" +
                             m_Manager.GetCurrentProfile()->GetGUID() + "\" >\n"
                                        "<profile name=\"Zoë &quot;&lt;&amp;&gt;&quot; 東\" guid=\"" +
                             profile->GetGUID() +
                             "\" game_guid=\"run&quot;1\" step=\"level_3\" points_count=\"10\" hints_count=\"3\" "
                             "thermometer_points=\"-4\" alpha_thermometer_points=\"5\" step_type=\"1\" "
                             "level_state=\"2\" hints_use_count=\"2\" hints_use_flag=\"1\" />\n",
                         0),
              0u)
        << text;

    CGameOptions options(&m_Settings);
    CProfileManager loaded(options);
    // Made before the manager has a saves folder, the profile lives in memory alone.
    loaded.CreateProfile(L"already here", false);
    loaded.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.EnumProfiles(), 3u);
    EXPECT_EQ(loaded.GetProfile(0u)->GetName(), L"already here");
    ASSERT_NE(loaded.GetCurrentProfile(), nullptr);
    EXPECT_EQ(loaded.GetCurrentProfile()->GetName(), L"plain");
    EXPECT_EQ(options.GetCurrentOptions().Guid, loaded.GetCurrentProfile()->GetGUID());
    const CProfile& back = *loaded.GetProfile(1u);
    EXPECT_EQ(back.GetName(), profile->GetName());
    EXPECT_EQ(back.GetGUID(), profile->GetGUID());
    EXPECT_EQ(back.GetGameGUID(), "run\"1");
    EXPECT_EQ(back.GetStep(), "level_3");
    EXPECT_EQ(back.GetStepType(), 1);
    EXPECT_EQ(back.GetPointsCount(), 10);
    EXPECT_EQ(back.GetHintsCount(), 3);
    EXPECT_EQ(back.GetThermometerPoints(), -4);
    EXPECT_EQ(back.GetAlphaThermometerPoints(), 5);
    EXPECT_EQ(back.GetLevelState(), 2);
    EXPECT_EQ(back.GetHintsUseCount(), 2);
    EXPECT_EQ(back.GetHintsUseFlag(), 1);
}

TEST_F(ProfileManagerTest, EmptyTextsInTheFileKeepTheNewValuesExceptTheGameRun)
{
    const std::string text = kDeclaration +
                             "<Profiles current_profile_name=\"nobody\">"
                             "<profile name=\"a\" guid=\"\" step=\"\" game_guid=\"\"/>"
                             "<profile guid=\"abc\" step=\"s\" game_guid=\"g\" points_count=\"7\"/>"
                             "<note/></Profiles>";
    ASSERT_TRUE(m_Manager.LoadText(text.data(), text.size()));
    ASSERT_EQ(m_Manager.EnumProfiles(), 2u);
    EXPECT_EQ(m_Manager.GetCurrentProfile(), nullptr);
    const CProfile& a = *m_Manager.GetProfile(0u);
    // A fresh identity, so its save file name changes until the file is saved again.
    EXPECT_TRUE(IsGuidText(a.GetGUID())) << a.GetGUID();
    EXPECT_EQ(a.GetStep(), "");
    EXPECT_EQ(a.GetStepType(), -1);
    const CProfile& b = *m_Manager.GetProfile(1u);
    EXPECT_EQ(b.GetName(), L"");
    EXPECT_EQ(b.GetGUID(), "abc");
    EXPECT_EQ(b.GetStep(), "s");
    EXPECT_EQ(b.GetGameGUID(), "g");
    EXPECT_EQ(b.GetPointsCount(), 7);
}

TEST_F(ProfileManagerTest, SaveFilesAreNamedByTheIdentityInsideTheSavesFolder)
{
    const std::string text = kDeclaration +
                             "<Profiles><profile name=\"a\" guid=\"0f1e\"/><profile name=\"b\" guid=\"../../etc/x\"/>"
                             "<profile name=\"c\" guid=\"..\"/><profile name=\"d\" guid=\"a\\b\"/></Profiles>";
    ASSERT_TRUE(m_Manager.LoadText(text.data(), text.size()));
    const std::wstring folder = m_Folder.Path() + L"/";
    const std::wstring expected[] = {L"0f1e.sav", L".._.._etc_x.sav", L"_.sav", L"a_b.sav"};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(m_Manager.GetProfile(i)->GetSaveFileName(), folder + expected[i]) << i;
}

TEST_F(ProfileManagerTest, MissingAndDamagedFilesGiveNoProfiles)
{
    EXPECT_FALSE(m_Manager.Load());
    EXPECT_EQ(m_Manager.EnumProfiles(), 0u);
    EXPECT_EQ(m_Manager.GetCurrentProfile(), nullptr);

    const std::string damaged = kDeclaration + "<Profiles current_profile_name=\"a\"><profile name=\"a\"";
    ASSERT_TRUE(m_Folder.Write("saves.xml", damaged));
    EXPECT_FALSE(m_Manager.Load());
    EXPECT_EQ(m_Manager.EnumProfiles(), 0u);
    EXPECT_EQ(m_Folder.Read("saves.xml.damaged"), damaged);
    EXPECT_EQ(m_Folder.Read("saves.xml"), damaged);
    EXPECT_TRUE(m_Log.Contains("saves.xml is damaged")) << m_Log.Text();
}

// A saves.xml of three players (edited by hand with common tools) that the player cannot read: the
// game starts without profiles, and the profile made then is saved without costing the three.
TEST_F(ProfileManagerTest, ProfilesThePlayerCannotReadAreKeptWhenANewOneIsSaved)
{
    const std::string three =
        zqtest::ReadFile(std::string(ZQ_TEST_DATA_DIR) + "/profiles_file/valid-three-profiles-xmllint.xml");
    ASSERT_NE(three, "");
    ASSERT_TRUE(m_Folder.Write("saves.xml", three));
    ASSERT_TRUE(m_Folder.GiveToPlayer());
    ASSERT_TRUE(zqtest::AsPlayer::Give(m_Folder.File("saves.xml")));
    ASSERT_EQ(::chmod(m_Folder.File("saves.xml").c_str(), 0000), 0);
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  if (m_Manager.Load() || m_Manager.EnumProfiles() != 0)
                      return "profiles read";
                  m_Manager.CreateProfile(L"Dana", true);
                  return m_Manager.Save() ? "" : "not saved";
              }),
              "");
    ASSERT_EQ(::chmod(m_Folder.File("saves.xml.damaged").c_str(), 0600), 0);
    EXPECT_EQ(m_Folder.Read("saves.xml.damaged"), three);

    // Both files read back: the new one with its one player, the kept one with the three.
    CGameOptions options(&m_Settings);
    CProfileManager reader(options);
    reader.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(reader.Load());
    ASSERT_EQ(reader.EnumProfiles(), 1u);
    EXPECT_EQ(reader.GetProfile(0u)->GetName(), L"Dana");
    zq::core::CSettings kept;
    ASSERT_EQ(tavo::CSavesFile::Load(m_Folder.Path() + L"/saves.xml.damaged", "Profiles", kept), tavo::CSavesFile::Loaded);
    EXPECT_EQ(kept.GetChild("Profiles").EnumChildren("profile"), 3u);
}

// A list of players that a start cannot read is told once, with where it is: the copy kept beside it
// for damaged content, the file itself while the player cannot read it. A list read, or none yet, has
// nothing to tell.
TEST_F(ProfileManagerTest, AListThatCannotBeReadIsToldOnceWithWhereItIsKept)
{
    const std::string good = kDeclaration + "<Profiles><profile name=\"a\" guid=\"aaa\"/></Profiles>";
    const struct {
        const char* what;
        const char* text;
        mode_t mode;
        const char* kept;
    } cases[] = {
        {"none yet", nullptr, 0600, ""},
        {"read", good.c_str(), 0600, ""},
        {"damaged", "<Profiles><profile name=\"a\"", 0600, "saves.xml.damaged"},
        {"unreadable", good.c_str(), 0000, "saves.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavesFolder folder;
        ASSERT_TRUE(folder.GiveToPlayer());
        if (c.text) {
            ASSERT_TRUE(folder.Write("saves.xml", c.text));
            ASSERT_TRUE(zqtest::AsPlayer::Give(folder.File("saves.xml")));
            ASSERT_EQ(::chmod(folder.File("saves.xml").c_str(), c.mode), 0);
        }
        const std::string kept = *c.kept ? folder.File(c.kept) : "";
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      CGameOptions options(&m_Settings);
                      CProfileManager manager(options);
                      manager.SetSavesFolder(folder.Path());
                      manager.Load();
                      const std::string told = zq::misc::WideToUtf8(manager.TakeUnreadList());
                      if (told != kept)
                          return "told " + told;
                      return manager.TakeUnreadList().empty() ? "" : "told twice";
                  }),
                  "");
    }
}

TEST_F(ProfileManagerTest, ASecondLoadReadsTheFileAsItIsNow)
{
    m_Manager.CreateProfile(L"one", true);
    ASSERT_TRUE(m_Manager.Save());
    CGameOptions options(&m_Settings);
    CProfileManager reader(options);
    reader.SetSavesFolder(m_Folder.Path());
    ASSERT_TRUE(reader.Load());
    m_Manager.Rename(L"one", L"two");
    ASSERT_TRUE(m_Manager.Save());
    ASSERT_TRUE(reader.Load());
    ASSERT_EQ(reader.EnumProfiles(), 2u);
    EXPECT_EQ(reader.GetProfile(1u)->GetName(), L"two");
    EXPECT_EQ(reader.GetCurrentProfile(), reader.GetProfile(1u));
}
