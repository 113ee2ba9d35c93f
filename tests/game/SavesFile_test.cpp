#include "SavesTestFolder.h"

#include "game/SavesFile.h"

#include "engine/core/Settings.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "engine/platform/sys/AtomicFile.h"
#include "support/AsPlayer.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "support/ScopedDiskCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using gametest::kDeclaration;
using gametest::SavesFolder;
using tavo::CSavesFile;
using zq::platform::AtomicFile;
using zqtest::FileNames;

namespace {

mode_t Mode(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

bool SaveText(const std::wstring& path, const std::string& text)
{
    zq::misc::CXmlWriter writer(false);
    writer.Write(text.data(), static_cast<int>(text.size()));
    return CSavesFile::Save(writer, path);
}

CSavesFile::LoadResult LoadRecords(const std::wstring& path)
{
    zq::core::CSettings document;
    return CSavesFile::Load(path, "Records", document);
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_Old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_Old); }

private:
    mode_t m_Old;
};

const std::string kGood = kDeclaration + "<Records last_record_num=\"-1\"/>\n";

} // namespace

TEST(SavesFile, TheFolderAndTheFilesAreTheUsersAlone)
{
    for (const mode_t mask : {022, 002}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        ScopedUmask scoped(mask);
        SavesFolder folder;
        // A folder made before with looser bits, and a file saved by an earlier version.
        std::filesystem::create_directories(folder.File(""));
        ASSERT_EQ(::chmod(folder.File("").c_str(), 0775), 0);
        ASSERT_TRUE(folder.Write("records.xml", kGood));
        ASSERT_EQ(::chmod(folder.File("records.xml").c_str(), 0664), 0);
        CSavesFile::EnsureFolder(folder.Path());
        EXPECT_EQ(Mode(folder.File("")), 0700u);

        ASSERT_TRUE(SaveText(folder.Path() + L"/records.xml", kGood));
        ASSERT_TRUE(SaveText(folder.Path() + L"/options.xml", kGood));
        EXPECT_EQ(Mode(folder.File("records.xml")), 0600u);
        EXPECT_EQ(Mode(folder.File("options.xml")), 0600u);

        const std::string nested = folder.File("new/saves");
        CSavesFile::EnsureFolder(zq::misc::Utf8ToWide(nested));
        EXPECT_EQ(Mode(nested), 0700u);
        EXPECT_EQ(Mode(folder.File("new")), 0700u);
    }
}

TEST(SavesFile, AFolderThatIsALinkIsLeftAsItIs)
{
    SavesFolder folder;
    std::filesystem::create_directories(folder.File("elsewhere"));
    ASSERT_EQ(::chmod(folder.File("elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(folder.File("elsewhere").c_str(), folder.File("linked").c_str()), 0);
    zqtest::LogCapture log;
    CSavesFile::EnsureFolder(zq::misc::Utf8ToWide(folder.File("linked")));
    EXPECT_EQ(Mode(folder.File("elsewhere")), 0755u);
    EXPECT_TRUE(log.Contains("[game][2]: cannot make the saves folder")) << log.Text();
}

// A folder the player made read-only stays so: group and others lose their access, the owner keeps
// exactly theirs. A save into it then fails with a log line, and the file there stays as it was.
TEST(SavesFile, AFolderThePlayerMadeReadOnlyStaysSoAndASaveIntoItFailsCleanly)
{
    const struct {
        mode_t before;
        mode_t after;
    } cases[] = {{0775, 0700}, {0755, 0700}, {0700, 0700}, {0500, 0500}, {0555, 0500}, {0570, 0500}, {0300, 0300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.before);
        SavesFolder folder;
        std::filesystem::create_directories(folder.File(""));
        ASSERT_EQ(::chmod(folder.File("").c_str(), c.before), 0);
        CSavesFile::EnsureFolder(folder.Path());
        EXPECT_EQ(Mode(folder.File("")), c.after);
        ::chmod(folder.File("").c_str(), 0700);
    }

    SavesFolder folder;
    CSavesFile::EnsureFolder(folder.Path());
    const std::wstring path = folder.Path() + L"/records.xml";
    const std::string old = kDeclaration + "<Records last_record_num=\"0\"><record name=\"a\" score=\"7\"/></Records>\n";
    ASSERT_TRUE(folder.Write("records.xml", old));
    ASSERT_TRUE(folder.GiveToPlayer());
    ASSERT_TRUE(zqtest::AsPlayer::Give(folder.File("records.xml")));
    ASSERT_EQ(::chmod(folder.File("").c_str(), 0500), 0);
    zqtest::LogCapture log;
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  CSavesFile::EnsureFolder(folder.Path());
                  return SaveText(path, kGood) ? "saved into a read-only folder" : "";
              }),
              "");
    EXPECT_EQ(Mode(folder.File("")), 0500u);
    EXPECT_EQ(folder.Read("records.xml"), old);
    EXPECT_EQ(FileNames(folder.File("")), std::set<std::string>{"records.xml"});
    EXPECT_TRUE(log.Contains("[xmlwriter][3]: Cannot open file to save (\"" + folder.File("records.xml") + "\")"))
        << log.Text();
    ::chmod(folder.File("").c_str(), 0700);
}

// A folder the player may write to but not read (0300) takes every save, though it cannot be opened
// to sync the rename: the save answers that it is done, and the log says that it is not synced.
TEST(SavesFile, AFolderThePlayerCannotReadTakesSavesThatAreNotSynced)
{
    SavesFolder folder;
    CSavesFile::EnsureFolder(folder.Path());
    const std::wstring path = folder.Path() + L"/records.xml";
    ASSERT_TRUE(folder.Write("records.xml", "old"));
    ASSERT_TRUE(folder.GiveToPlayer());
    ASSERT_TRUE(zqtest::AsPlayer::Give(folder.File("records.xml")));
    ASSERT_EQ(::chmod(folder.File("").c_str(), 0300), 0);
    zqtest::LogCapture log;
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  CSavesFile::EnsureFolder(folder.Path());
                  return SaveText(path, kGood) ? "" : "the save answers a failure";
              }),
              "");
    EXPECT_EQ(Mode(folder.File("")), 0300u);
    ::chmod(folder.File("").c_str(), 0700);
    EXPECT_EQ(folder.Read("records.xml"), kGood);
    EXPECT_TRUE(log.Contains("[xmlwriter][2]: Saved file (\"" + folder.File("records.xml") +
                             "\"), but not synced: Permission denied; a power cut may still undo the save"))
        << log.Text();
    EXPECT_FALSE(log.Contains("][3]:")) << log.Text();
}

// A saves file the player cannot read (0000, or 0600 of another user after a run as that user) loads
// as damaged; the next save keeps it under the copy name before taking its name: renamed as it is
// while it still cannot be read, copied when it can be read by then.
TEST(SavesFile, AFileThePlayerCannotReadIsKeptBeforeASaveTakesItsName)
{
    const std::string original = kDeclaration + "<Records last_record_num=\"1\"><record name=\"a\" score=\"9\"/>"
                                                "<record name=\"b\" score=\"5\"/><record name=\"c\" score=\"1\"/></Records>\n";
    const struct {
        const char* what;
        bool anotherUsers;
        bool readableBySave;
        const char* logged;
    } cases[] = {
        {"0000", false, false, "records.xml cannot be read; it is kept as "},
        {"0000, then made readable", false, true, "records.xml could not be read when it was loaded; its content is kept in "},
        {"0600 of another user", true, false, "records.xml cannot be read; it is kept as "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root there is no other user to own the file.
        if (c.anotherUsers && !zqtest::AsPlayer::IsOtherUser())
            continue;
        SavesFolder folder;
        CSavesFile::EnsureFolder(folder.Path());
        const std::string file = folder.File("records.xml");
        const std::wstring path = folder.Path() + L"/records.xml";
        ASSERT_TRUE(folder.Write("records.xml", original));
        ASSERT_TRUE(folder.GiveToPlayer());
        if (!c.anotherUsers) {
            ASSERT_TRUE(zqtest::AsPlayer::Give(file));
        }
        ASSERT_EQ(::chmod(file.c_str(), c.anotherUsers ? 0600 : 0000), 0);
        zqtest::LogCapture log;
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      if (LoadRecords(path) != CSavesFile::Damaged)
                          return "not loaded as damaged";
                      if (c.readableBySave && ::chmod(file.c_str(), 0600) != 0)
                          return "not made readable";
                      return SaveText(path, kGood) ? "" : "not saved";
                  }),
                  "");
        ::chmod(folder.File("records.xml.damaged").c_str(), 0600);
        EXPECT_EQ(folder.Read("records.xml.damaged"), original);
        EXPECT_EQ(folder.Read("records.xml"), kGood);
        EXPECT_TRUE(log.Contains("[game][3]: cannot read " + file + ": Permission denied; defaults are used"))
            << log.Text();
        EXPECT_TRUE(log.Contains(c.logged + folder.File("records.xml.damaged"))) << log.Text();
    }

    // Every copy name taken: the save is refused and the file stays.
    SavesFolder folder;
    CSavesFile::EnsureFolder(folder.Path());
    const std::string file = folder.File("records.xml");
    const std::wstring path = folder.Path() + L"/records.xml";
    ASSERT_TRUE(folder.Write("records.xml", original));
    for (int number = 1; number <= 100; ++number)
        ASSERT_TRUE(zqtest::WriteFile(zq::misc::WideToUtf8(CSavesFile::DamagedCopyPath(path, number)), "other"));
    ASSERT_TRUE(folder.GiveToPlayer());
    ASSERT_TRUE(zqtest::AsPlayer::Give(file));
    ASSERT_EQ(::chmod(file.c_str(), 0000), 0);
    zqtest::LogCapture log;
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  LoadRecords(path);
                  return SaveText(path, kGood) ? "saved" : "";
              }),
              "");
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(folder.Read("records.xml"), original);
    EXPECT_TRUE(log.Contains("records.xml cannot be read and cannot be kept: 100 copies exist already")) << log.Text();
    EXPECT_TRUE(log.Contains("records.xml is not saved: the damaged file there is not kept aside yet")) << log.Text();
}

namespace {

// A disk with room for everything but the copies of damaged files.
int g_CopyFd = -1;

AtomicFile::Calls NoRoomForCopies()
{
    AtomicFile::Calls calls = AtomicFile::SystemCalls();
    calls.Open = [](const char* path, int flags, mode_t mode) {
        const int fd = ::open(path, flags, mode);
        if (std::strstr(path, ".damaged"))
            g_CopyFd = fd;
        else if (fd == g_CopyFd)
            g_CopyFd = -1;
        return fd;
    };
    calls.Write = [](int fd, const void* data, size_t size) -> ssize_t {
        if (fd == g_CopyFd)
            return errno = ENOSPC, -1;
        return ::write(fd, data, size);
    };
    return calls;
}

} // namespace

// A saves file is read as a save writes it: each byte that is not UTF-8 is read as U+FFFD (one for
// each ill-formed run of bytes, as the writer puts it), so a value read is what the next save writes
// and reads back, and two that differ only in such bytes (a level save's two scenes here) are one
// value already. The log says so once for the file; a file of UTF-8 alone says nothing.
TEST(SavesFile, BytesThatAreNotUtf8AreReadAsASaveWritesThem)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string id;
        std::string read;
    } cases[] = {
        {"UTF-8", "h\xC3\xA4ll", "h\xC3\xA4ll"},
        {"a lone byte", "x\xff", "x" + replacement},
        {"another", "x\xfe", "x" + replacement},
        {"an overlong slash", "a\xC0\xAF" "b", "a" + replacement + replacement + "b"},
        {"a surrogate", "s\xED\xA0\x80", "s" + replacement + replacement + replacement},
        {"a cut character", "c\xE2\x82", "c" + replacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavesFolder folder;
        std::filesystem::create_directories(folder.File(""));
        ASSERT_TRUE(folder.Write("level.sav", kDeclaration + "<Save><level id=\"house\"><scene id=\"" + c.id +
                                                  "\"/></level></Save>"));
        zqtest::LogCapture log;
        zq::core::CSettings document;
        ASSERT_EQ(CSavesFile::Load(folder.Path() + L"/level.sav", "Save", document), CSavesFile::Loaded);
        const std::string& read = document.GetChild("Save").GetChild("level").GetChild("scene").GetValue("id");
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(log.Contains("[game][2]: " + folder.File("level.sav") + " holds bytes that are not UTF-8: they are "
                               "read as U+FFFD, as a save writes them"),
                  c.read != c.id)
            << log.Text();

        zq::misc::CXmlWriter writer(true);
        {
            zq::misc::CXmlElement save(writer, "Save");
            zq::misc::CXmlElement scene(save, "scene");
            scene.AttrEscaped("id", read);
        }
        ASSERT_TRUE(CSavesFile::Save(writer, folder.Path() + L"/level.sav"));
        ASSERT_EQ(CSavesFile::Load(folder.Path() + L"/level.sav", "Save", document), CSavesFile::Loaded);
        EXPECT_EQ(document.GetChild("Save").GetChild("scene").GetValue("id"), read);
    }
}

TEST(SavesFile, ADamagedFileIsNotReplacedUntilItsCopyIsSafe)
{
    SavesFolder folder;
    CSavesFile::EnsureFolder(folder.Path());
    const std::wstring path = folder.Path() + L"/records.xml";
    const std::string damaged = kDeclaration + "<Records last_record_num=\"0\"><record name=\"a\"";
    ASSERT_TRUE(folder.Write("records.xml", damaged));
    zqtest::LogCapture log;
    {
        zqtest::ScopedDiskCalls disk(NoRoomForCopies());
        EXPECT_EQ(LoadRecords(path), CSavesFile::Damaged);
        EXPECT_TRUE(log.Contains("records.xml is damaged, defaults are used; its content could not be kept in")) << log.Text();
        // Still no room for the copy: the save is refused and the damaged text stays.
        EXPECT_FALSE(SaveText(path, kGood));
        EXPECT_TRUE(log.Contains("records.xml is not saved: the damaged file there is not kept aside yet")) << log.Text();
        EXPECT_EQ(folder.Read("records.xml"), damaged);
    }
    EXPECT_EQ(FileNames(folder.File("")), std::set<std::string>{"records.xml"});
    // Room again: the copy is made first, then the file is replaced.
    EXPECT_TRUE(SaveText(path, kGood));
    EXPECT_EQ(folder.Read("records.xml.damaged"), damaged);
    EXPECT_EQ(Mode(folder.File("records.xml.damaged")), 0600u);
    EXPECT_EQ(folder.Read("records.xml"), kGood);
    EXPECT_TRUE(SaveText(path, kGood));
    EXPECT_EQ(FileNames(folder.File("")), (std::set<std::string>{"records.xml", "records.xml.damaged"}));

    // A damaged file mended by hand before the save needs no copy.
    const std::wstring options = folder.Path() + L"/options.xml";
    ASSERT_TRUE(folder.Write("options.xml", damaged));
    {
        zqtest::ScopedDiskCalls disk(NoRoomForCopies());
        EXPECT_EQ(LoadRecords(options), CSavesFile::Damaged);
    }
    ASSERT_TRUE(folder.Write("options.xml", kGood));
    EXPECT_TRUE(SaveText(options, kGood + "\n"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("options.xml.damaged")));
}

// A file read whole and then refused by its reader for what it holds is kept aside as a damaged one
// is: copied with the reason logged, and, while the copy cannot be written, not saved over.
TEST(SavesFile, AFileItsReaderRefusesIsKeptAsideBeforeASaveTakesItsName)
{
    SavesFolder folder;
    CSavesFile::EnsureFolder(folder.Path());
    const std::wstring path = folder.Path() + L"/level.sav";
    const std::string refused = kDeclaration + "<Records last_record_num=\"7\"/>\n";
    ASSERT_TRUE(folder.Write("level.sav", refused));
    zqtest::LogCapture log;
    {
        zqtest::ScopedDiskCalls disk(NoRoomForCopies());
        EXPECT_EQ(LoadRecords(path), CSavesFile::Loaded);
        CSavesFile::KeepRefused(path, "no record 7");
        EXPECT_TRUE(log.Contains("level.sav is refused (no record 7), defaults are used; its content could not be kept in"))
            << log.Text();
        EXPECT_FALSE(SaveText(path, kGood));
        EXPECT_EQ(folder.Read("level.sav"), refused);
    }
    EXPECT_TRUE(SaveText(path, kGood));
    EXPECT_EQ(folder.Read("level.sav.damaged"), refused);
    EXPECT_EQ(folder.Read("level.sav"), kGood);
    EXPECT_TRUE(log.Contains("[game][3]: " + folder.File("level.sav") + " is refused (no record 7), defaults are used; "
                             "its content is kept in " + folder.File("level.sav.damaged")))
        << log.Text();

    // With room for the copy it is made at once.
    ASSERT_TRUE(folder.Write("level.sav", refused + " "));
    CSavesFile::KeepRefused(path, "again");
    EXPECT_EQ(folder.Read("level.sav.damaged.2"), refused + " ");
}

TEST(SavesFile, EveryNewDamageGetsACopyOfItsOwn)
{
    SavesFolder folder;
    CSavesFile::EnsureFolder(folder.Path());
    const std::wstring path = folder.Path() + L"/records.xml";
    const std::string first = kDeclaration + "<Records><record";
    const std::string second = "not xml at all";
    zqtest::LogCapture log;

    ASSERT_TRUE(folder.Write("records.xml", first));
    EXPECT_EQ(LoadRecords(path), CSavesFile::Damaged);
    ASSERT_TRUE(SaveText(path, kGood));
    ASSERT_TRUE(folder.Write("records.xml", second));
    EXPECT_EQ(LoadRecords(path), CSavesFile::Damaged);
    // The same damage found again on the next start is kept once.
    EXPECT_EQ(LoadRecords(path), CSavesFile::Damaged);
    ASSERT_TRUE(folder.Write("records.xml", first));
    EXPECT_EQ(LoadRecords(path), CSavesFile::Damaged);

    EXPECT_EQ(folder.Read("records.xml.damaged"), first);
    EXPECT_EQ(folder.Read("records.xml.damaged.2"), second);
    EXPECT_EQ(FileNames(folder.File("")),
              (std::set<std::string>{"records.xml", "records.xml.damaged", "records.xml.damaged.2"}));
    EXPECT_TRUE(log.Contains("its content is kept in " + folder.File("records.xml.damaged.2"))) << log.Text();
    EXPECT_EQ(CSavesFile::DamagedCopyPath(L"a.xml", 3), L"a.xml.damaged.3");
}

namespace {

// Version n of a saves file: a complete document whose every byte depends on n, long enough that
// kills land in the middle of writing it.
std::string Version(const std::string& root, unsigned n)
{
    std::string text = kDeclaration + "<" + root + " n=\"" + std::to_string(n) + "\">\n";
    const std::string line = "<record score=\"" + std::to_string(n) + "\"/>\n";
    for (unsigned i = 0; i < 2000; ++i)
        text += line;
    return text + "</" + root + ">\n";
}

// The version a file holds, or -1 when it is not exactly one of them.
long VersionOf(const std::string& root, const std::string& text)
{
    const std::string head = kDeclaration + "<" + root + " n=\"";
    if (text.compare(0, head.size(), head) != 0)
        return -1;
    const unsigned n = static_cast<unsigned>(std::strtoul(text.c_str() + head.size(), nullptr, 10));
    return text == Version(root, n) ? static_cast<long>(n) : -1;
}

// The write end of a pipe that gets a byte whenever the saving child has created a temporary file.
int g_Progress = -1;
int g_Opened = 0;
int g_HoldAt = 0;

// Tells the parent of each temporary file created; at the g_HoldAt-th it stops there, the file
// created and not yet written, until it is killed.
int OpenTelling(const char* path, int flags, mode_t mode)
{
    const int fd = ::open(path, flags, mode);
    const char tick = 1;
    if (fd >= 0 && g_Progress >= 0 && ::write(g_Progress, &tick, 1) != 1)
        ::_exit(1);
    if (fd >= 0 && ++g_Opened == g_HoldAt)
        for (;;)
            ::pause();
    return fd;
}

// Saves newer and newer versions until killed (held at its holdAt-th temporary file, 0: never).
[[noreturn]] void SaveForever(const std::wstring& folder, const char* const* roots, unsigned first, int progress, int holdAt)
{
    g_Progress = progress;
    g_HoldAt = holdAt;
    for (unsigned n = first;; ++n) {
        for (const char* const* root = roots; *root; ++root)
            SaveText(folder + L"/" + zq::misc::Utf8ToWide(*root) + L".xml", Version(*root, n));
    }
}

} // namespace

// A player's machine killing the game in the middle of saving: every file is always one complete
// version, and what the killed saves left behind is cleaned by the next ones.
TEST(SavesFile, AKillDuringASaveLeavesTheOldOrTheNewFile)
{
    // A kill, unlike a power cut, needs no flush to the disk to leave whole files; without the
    // flushes, and in memory where the system offers a folder there, the kills reach every step of
    // many saves in little time.
    AtomicFile::Calls calls = AtomicFile::SystemCalls();
    calls.SyncFile = calls.SyncFolder = [](int) { return 0; };
    calls.Open = OpenTelling;
    zqtest::ScopedDiskCalls disk(calls);
    const bool inMemory = ::access("/dev/shm", W_OK | X_OK) == 0;
    zqtest::TempDir dir(inMemory ? "/dev/shm" : "");
    const std::string saves = dir.File("saves");
    const std::wstring folder = zq::misc::Utf8ToWide(saves);
    CSavesFile::EnsureFolder(folder);
    const char* const roots[] = {"Options", "Profiles", "Records", nullptr};
    for (const char* const* root = roots; *root; ++root)
        ASSERT_TRUE(SaveText(folder + L"/" + zq::misc::Utf8ToWide(*root) + L".xml", Version(*root, 0)));
    const auto started = std::chrono::steady_clock::now();
    for (const char* const* root = roots; *root; ++root)
        ASSERT_TRUE(SaveText(folder + L"/" + zq::misc::Utf8ToWide(*root) + L".xml", Version(*root, 0)));
    // Every other kill lands at a random time within about one save after one of the child's first
    // saves created its temporary file: a busy machine slow to start and run the child, or a slow
    // build, cannot make the kills miss the saves. The others hold the child where one of its first
    // saves has created its temporary file and kill it there; the first of them after a whole save,
    // so that a kill in the middle of a save and a kill after a save are both met on any machine.
    const auto round = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> begun(1, 5);
    std::uniform_int_distribution<long> delay(0, round.count() / 3 + 100);

    long seen[3] = {0, 0, 0};
    int kills = 0;
    int leftovers = 0;
    int advanced = 0;
    // About four seconds of kills, but at least 40 of them (a start of the child under the
    // sanitizers on a loaded machine can take a tenth of a second) within a minute.
    const auto start = std::chrono::steady_clock::now();
    const auto enough = [&] {
        const auto spent = std::chrono::steady_clock::now() - start;
        return kills >= 300 || spent >= std::chrono::seconds(60) || (spent >= std::chrono::seconds(4) && kills >= 40);
    };
    for (; !enough(); ++kills) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        // Each child starts above every version seen: one the parent was slow to kill may have saved
        // any number of them, and only a file going back in time may fail the check below.
        const unsigned first = static_cast<unsigned>(*std::max_element(seen, seen + 3)) + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        const bool held = kills % 2 == 0;
        const int ticks = kills == 0 ? 2 : begun(random);
        if (child == 0)
            SaveForever(folder, roots, first, progress[1], held ? ticks : 0);
        ::close(progress[1]);
        bool began = true;
        char tick = 0;
        for (int i = ticks; i > 0 && began; --i)
            began = ::read(progress[0], &tick, 1) == 1;
        if (!held)
            ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(progress[0]);
        ASSERT_TRUE(began && WIFSIGNALED(status));

        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(roots[i]) + ".xml";
            const long version = VersionOf(roots[i], zqtest::ReadFile(saves + "/" + name));
            ASSERT_GE(version, seen[i]) << name << " after kill " << kills;
            advanced += version > seen[i];
            seen[i] = version;
        }
        leftovers += FileNames(saves).size() > 3;
    }
    // The kills hit saves in the middle and between them.
    EXPECT_GT(leftovers, 0) << kills << " kills";
    EXPECT_GT(advanced, 0) << kills << " kills";

    zq::core::CSettings document;
    for (const char* const* root = roots; *root; ++root) {
        const std::wstring path = folder + L"/" + zq::misc::Utf8ToWide(*root) + L".xml";
        EXPECT_EQ(CSavesFile::Load(path, *root, document), CSavesFile::Loaded);
        ASSERT_TRUE(SaveText(path, Version(*root, 1)));
    }
    EXPECT_EQ(FileNames(saves), (std::set<std::string>{"Options.xml", "Profiles.xml", "Records.xml"}));
}
