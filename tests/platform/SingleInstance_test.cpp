#include "engine/platform/sys/SingleInstance.h"
#include "engine/platform/win/MessagePump.h"

#include "support/AsPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using zq::platform::CMessagePump;
using zq::platform::CSingleInstance;
using zq::platform::Message;

namespace {

struct NameRow
{
    std::wstring product;
    std::string expected;
};

TEST(SingleInstanceName, SanitisedForFileAndSocketNames)
{
    const NameRow rows[] = {
        {L"", ""},
        {L"Quest", "Quest"},
        {L"quest-2.0_beta", "quest-2.0_beta"},
        {L"My Game!", "My_Game_-"},
        {L"../../etc/passwd", ".._.._etc_passwd-"},
        {L"\u041a\u0432\u0435\u0441\u0442", "_____-"},
    };
    for (const NameRow& row : rows) {
        const std::string name = CSingleInstance::SanitizeName(row.product);
        // Changed names carry eight hex digits of a hash after the dash.
        const std::size_t extra = name.size() > row.expected.size() ? 8 : 0;
        ASSERT_EQ(name.size(), row.expected.size() + extra) << name;
        EXPECT_EQ(name.substr(0, row.expected.size()), row.expected);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"),
                  std::string::npos)
            << name;
        EXPECT_EQ(name.find('/'), std::string::npos);
    }
}

TEST(SingleInstanceName, DifferentProductsKeepDifferentNames)
{
    // Same length, nothing Latin: only the hash tells them apart.
    EXPECT_NE(CSingleInstance::SanitizeName(L"\u041a\u0432\u0435\u0441\u0442"),
              CSingleInstance::SanitizeName(L"\u0418\u0433\u0440\u0430\u0430"));
    EXPECT_NE(CSingleInstance::SanitizeName(L"A B"), CSingleInstance::SanitizeName(L"A_B"));
    const std::wstring longA(200, L'a');
    const std::wstring longB = longA + L"b";
    const std::string a = CSingleInstance::SanitizeName(longA);
    EXPECT_EQ(a.size(), CSingleInstance::kMaxNameLength);
    EXPECT_NE(a, CSingleInstance::SanitizeName(longB));
    EXPECT_EQ(a, CSingleInstance::SanitizeName(longA));
}

class SingleInstance : public ::testing::Test
{
protected:
    zqtest::TempDir m_Dir;
    const std::wstring m_Product = L"zq test " + std::to_wstring(getpid());
};

TEST_F(SingleInstance, SecondCopyAsksTheFirstToComeToFront)
{
    CSingleInstance first(m_Dir.Path());
    ASSERT_EQ(first.Acquire(m_Product), CSingleInstance::Acquired);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(first.PollBringToFront());

    // Same process, separate guard: the lock belongs to the open file, so it conflicts.
    CSingleInstance second(m_Dir.Path());
    EXPECT_EQ(second.Acquire(m_Product), CSingleInstance::AnotherInstance);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(first.PollBringToFront());
    EXPECT_FALSE(first.PollBringToFront());

    // Two more requests before the next poll are one answer.
    EXPECT_EQ(second.Acquire(m_Product), CSingleInstance::AnotherInstance);
    EXPECT_EQ(second.Acquire(m_Product), CSingleInstance::AnotherInstance);
    EXPECT_TRUE(first.PollBringToFront());

    // Other products are not affected.
    CSingleInstance other(m_Dir.Path());
    EXPECT_EQ(other.Acquire(m_Product + L" other"), CSingleInstance::Acquired);

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_EQ(second.Acquire(m_Product), CSingleInstance::Acquired);
}

TEST_F(SingleInstance, FirstCopyListensDespiteALeftOverSocketFile)
{
    const std::string name = CSingleInstance::SanitizeName(m_Product);
    ASSERT_TRUE(zqtest::WriteFile(m_Dir.File("zq-" + name + ".sock"), "stale"));
    CSingleInstance first(m_Dir.Path());
    ASSERT_EQ(first.Acquire(m_Product), CSingleInstance::Acquired);
    CSingleInstance second(m_Dir.Path());
    EXPECT_EQ(second.Acquire(m_Product), CSingleInstance::AnotherInstance);
    EXPECT_TRUE(first.PollBringToFront());
}

TEST_F(SingleInstance, ReleaseRemovesTheFiles)
{
    const std::string name = CSingleInstance::SanitizeName(m_Product);
    {
        CSingleInstance guard(m_Dir.Path());
        ASSERT_EQ(guard.Acquire(m_Product), CSingleInstance::Acquired);
        struct stat st;
        EXPECT_EQ(stat(m_Dir.File("zq-" + name + ".lock").c_str(), &st), 0);
        EXPECT_EQ(stat(m_Dir.File("zq-" + name + ".sock").c_str(), &st), 0);
    }
    struct stat st;
    EXPECT_NE(stat(m_Dir.File("zq-" + name + ".lock").c_str(), &st), 0);
    EXPECT_NE(stat(m_Dir.File("zq-" + name + ".sock").c_str(), &st), 0);
}

TEST_F(SingleInstance, WithoutAUsableFolderThereIsNoGuard)
{
    CSingleInstance guard(m_Dir.File("missing"));
    EXPECT_EQ(guard.Acquire(m_Product), CSingleInstance::Unavailable);
    EXPECT_FALSE(guard.IsHeld());
    EXPECT_FALSE(guard.PollBringToFront());

    CSingleInstance unnamed(m_Dir.Path());
    EXPECT_EQ(unnamed.Acquire(L""), CSingleInstance::Unavailable);
}

TEST(SingleInstanceFolder, DefaultFolderIsPrivate)
{
    const std::string folder = CSingleInstance::DefaultFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// How the platform object wires the guard into its pump: a request becomes a posted message.
TEST_F(SingleInstance, RequestsReachThePumpAsTheNotifyMessage)
{
    CSingleInstance first(m_Dir.Path());
    ASSERT_EQ(first.Acquire(m_Product), CSingleInstance::Acquired);
    const uint32_t notify = CMessagePump::RegisterMessage(L"Notify" + m_Product);
    CMessagePump pump;
    pump.AddEventSource([&](CMessagePump& p) {
        if (first.PollBringToFront())
            p.PostMessage(1, notify, 0, 0);
    });
    Message m;
    EXPECT_FALSE(pump.PeekMessage(m, true));

    CSingleInstance second(m_Dir.Path());
    ASSERT_EQ(second.Acquire(m_Product), CSingleInstance::AnotherInstance);
    ASSERT_TRUE(pump.PeekMessage(m, true));
    EXPECT_EQ(m.msg, notify);
    EXPECT_FALSE(pump.PeekMessage(m, true));
}

} // namespace

// A data folder is held against a second copy whatever mode lets the game write into it: one it may
// not read (0300) as well. Against a copy of an earlier version too, which locks the folder itself,
// either way round where it can. Whatever was put at the lock file's name and cannot be locked (a
// FIFO, a symbolic link, a file the player may not open: another user's, as a run under sudo leaves
// it) neither holds the start nor is taken for the lock; it matters where the folder cannot be read,
// and the folder's own lock cannot decide. What a symbolic link points to is left alone.
TEST(FolderHold, AFolderTheGameCanWriteIntoIsHeldWhateverItsModeAndWhateverWasPutInIt)
{
    using zq::platform::CFolderHold;
    enum Planted { Nothing, Fifo, Link, Unreadable };
    const struct {
        const char* what;
        mode_t mode;
        Planted planted;
    } cases[] = {
        {"0700", 0700, Nothing},
        {"0300", 0300, Nothing},
        {"0700 with a FIFO", 0700, Fifo},
        {"0300 with a FIFO", 0300, Fifo},
        {"0300 with a symbolic link", 0300, Link},
        {"0300 with a file the player may not open", 0300, Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        const std::string folder = dir.File("data");
        const std::string lock = folder + "/" + CFolderHold::kLockFileName;
        const std::string target = dir.File("target");
        ASSERT_TRUE(zqtest::WriteFile(target, "not the game's"));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        switch (c.planted) {
        case Nothing:
            break;
        case Fifo:
            ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
            break;
        case Link:
            ASSERT_EQ(::symlink(target.c_str(), lock.c_str()), 0);
            break;
        case Unreadable:
            // The test's own file, which the player (another user under root) may not open; or, where
            // the player is the test's user, one nobody may read.
            ASSERT_TRUE(zqtest::WriteFile(lock, ""));
            ASSERT_EQ(::chmod(lock.c_str(), zqtest::AsPlayer::IsOtherUser() ? 0600 : 0), 0);
            break;
        }
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
        ASSERT_TRUE(zqtest::AsPlayer::Give(folder));
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        // Root opens any folder: the bits stop only a player.
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      CFolderHold first;
                      CFolderHold second;
                      if (first.Hold(folder) != CFolderHold::Held)
                          return "the first copy does not hold it: " + first.GetError();
                      if (second.Hold(folder) != CFolderHold::HeldElsewhere)
                          return "the second copy is not refused";
                      const int earlier = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                      if (earlier >= 0 && ::flock(earlier, LOCK_EX | LOCK_NB) == 0)
                          return "an earlier version's copy locks the folder beside the first";
                      first.Release();
                      if (second.Hold(folder) != CFolderHold::Held)
                          return "the folder let go of is not held by the next copy";
                      second.Release();
                      if (earlier >= 0 && ::flock(earlier, LOCK_EX | LOCK_NB) == 0 &&
                          first.Hold(folder) != CFolderHold::HeldElsewhere)
                          return "a copy runs beside an earlier version's";
                      if (earlier >= 0)
                          ::close(earlier);
                      return "";
                  }),
                  "");
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(zqtest::ReadFile(target), "not the game's");
    }
}
