#include "engine/platform/sys/MappedFile.h"

#include "support/AsPlayer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using zq::platform::MappedFile;

namespace mappedfile {

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

volatile sig_atomic_t g_SentCalls = 0;
volatile sig_atomic_t g_SentCode = 0;
const void* volatile g_FaultAt = nullptr;

// The handler a program had before the guard's: a fault ends the process with 42 when it was told
// where the read failed (43 otherwise); a signal sent is counted, and errno changed on its way.
void Before(int, siginfo_t* info, void*)
{
    if (info->si_code > 0)
        ::_exit(info->si_addr == g_FaultAt ? 42 : 43);
    g_SentCode = info->si_code;
    g_SentCalls = g_SentCalls + 1;
    errno = EXDEV;
}

// Installs Before (or the default) as the SIGBUS handler, then the guard over it; false when the
// guard was in this process already, and so would not see Before.
bool InstallOver(bool before)
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    if (before) {
        action.sa_sigaction = &Before;
        action.sa_flags = SA_SIGINFO;
    } else {
        action.sa_handler = SIG_DFL;
    }
    ::sigaction(SIGBUS, &action, nullptr);
    MappedFile::OutliveCutShortFiles();
    struct sigaction now = {};
    ::sigaction(SIGBUS, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) && now.sa_sigaction != &Before;
}

// A file of three pages of 'a'.
bool WriteThreePages(const std::string& path)
{
    return zqtest::WriteFile(path, std::string(3 * kPage, 'a'));
}

// Runs the steps in a child process: its exit status, or 128 + the signal that ended it. A loop is
// ended by SIGALRM.
int EndOfChild(const std::function<void()>& steps)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        steps();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// In a child process: with the guard installed over Before (or the default) and a watched mapping,
// reads past the end of an unwatched mapping cut short, or sends itself a SIGBUS. Ends with 4 when
// the process goes on.
void FaultOrSend(const std::string& watchedPath, const std::string& unwatchedPath, bool before, bool fault)
{
    if (!InstallOver(before))
        ::_exit(1);
    MappedFile watched;
    if (!watched.Open(watchedPath))
        ::_exit(2);
    const int fd = ::open(unwatchedPath.c_str(), O_RDONLY);
    void* view = ::mmap(nullptr, 3 * kPage, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED || ::truncate(unwatchedPath.c_str(), 100) != 0)
        ::_exit(3);
    const auto* bytes = static_cast<const volatile char*>(view);
    g_FaultAt = const_cast<const char*>(bytes) + 2 * kPage;
    if (fault)
        static_cast<void>(bytes[2 * kPage]);
    else
        ::kill(::getpid(), SIGBUS);
    ::_exit(4);
}

} // namespace mappedfile

using namespace mappedfile;

// The guard answers only faults on the mappings it watches: any other SIGBUS goes to the handler
// there was before, or ends the process as it would have without the guard (a fault left to come
// again would come for ever).
TEST(MappedFile, ASigBusNotOnAWatchedMappingGoesToTheHandlerBefore)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(WriteThreePages(dir.File("watched")));
    ASSERT_TRUE(WriteThreePages(dir.File("unwatched")));
    const struct
    {
        const char* what;
        bool before; // a handler before the guard's, or the default
        bool fault;  // a read past the end of an unwatched mapping, or a SIGBUS sent
        int end;
    } cases[] = {
        {"a fault, to the handler before", true, true, 42},
        {"a fault, by default", false, true, 128 + SIGBUS},
        {"sent, by default", false, false, 128 + SIGBUS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            EndOfChild([&] { FaultOrSend(dir.File("watched"), dir.File("unwatched"), c.before, c.fault); }),
            c.end);
    }
}

// Only the kernel's fault says where a read failed: a SIGBUS sent by a process (kill, raise,
// sigqueue) whose address lies in a watched mapping leaves the file's page as it is, and goes to the
// handler before. The code it interrupted finds errno as it left it.
TEST(MappedFile, ASigBusSentWithAWatchedAddressLeavesThePage)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(WriteThreePages(dir.File("live")));
    EXPECT_EQ(zqtest::InChildProcess([&]() -> std::string {
                  if (!InstallOver(true))
                      return "the guard was installed before";
                  MappedFile file;
                  if (!file.Open(dir.File("live")))
                      return "not mapped";
                  const auto* bytes = reinterpret_cast<const volatile char*>(file.Data());
                  for (const int code : {SI_QUEUE, SI_USER, SI_TKILL}) {
                      siginfo_t info;
                      std::memset(&info, 0, sizeof(info));
                      info.si_signo = SIGBUS;
                      info.si_code = code;
                      info.si_addr = const_cast<char*>(const_cast<const char*>(bytes)) + kPage + 5;
                      const int calls = g_SentCalls;
                      errno = EILSEQ;
                      if (::syscall(SYS_rt_sigqueueinfo, ::getpid(), SIGBUS, &info) != 0)
                          return "not sent: " + std::string(std::strerror(errno));
                      if (errno != EILSEQ)
                          return "errno changed: " + std::string(std::strerror(errno));
                      if (bytes[kPage + 5] != 'a')
                          return "code " + std::to_string(code) + ": the page went";
                      if (g_SentCalls != calls + 1 || g_SentCode != code)
                          return "code " + std::to_string(code) + ": not given to the handler before";
                  }
                  return "";
              }),
              "");
}

// Every file found cut short is logged once, by its name, however many of its pages are read: two at
// once are both named, and past the reports the handler keeps, the rest are said to be more.
TEST(MappedFile, EveryFileCutShortIsLoggedOnce)
{
    zqtest::TempDir dir;
    constexpr int kFiles = 12;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(WriteThreePages(dir.File("cut" + std::to_string(i))));
    EXPECT_EQ(zqtest::InChildProcess([&]() -> std::string {
                  MappedFile::OutliveCutShortFiles();
                  zqtest::LogCapture log;
                  std::vector<MappedFile> files(kFiles);
                  for (int i = 0; i < kFiles; ++i) {
                      if (!files[i].Open(dir.File("cut" + std::to_string(i))) ||
                          ::truncate(dir.File("cut" + std::to_string(i)).c_str(), 100) != 0)
                          return "not mapped and cut";
                  }
                  const auto readPast = [&](int i) {
                      const auto* bytes = reinterpret_cast<const volatile char*>(files[i].Data());
                      return bytes[kPage + 1] == 0 && bytes[2 * kPage + 1] == 0;
                  };
                  const auto named = [&](int i) {
                      const std::string text = log.Text();
                      const std::string line = dir.File("cut" + std::to_string(i)) + " was cut short";
                      const size_t first = text.find(line);
                      if (first == std::string::npos)
                          return 0;
                      return text.find(line, first + 1) == std::string::npos ? 1 : 2;
                  };
                  if (!readPast(0) || !readPast(1))
                      return "the lost part does not read as zeros";
                  MappedFile::LogCutShort();
                  if (named(0) != 1 || named(1) != 1)
                      return "two files: " + log.Text();
                  if (!readPast(0))
                      return "the lost part does not read as zeros";
                  MappedFile::LogCutShort();
                  if (named(0) != 1)
                      return "logged again: " + log.Text();
                  for (int i = 2; i < kFiles; ++i)
                      readPast(i);
                  MappedFile::LogCutShort();
                  int told = 0;
                  for (int i = 2; i < kFiles; ++i)
                      told += named(i) == 1 ? 1 : 0;
                  if (told == 0 || (told < kFiles - 2 && !log.Contains("more files were cut short")))
                      return "past the reports: " + log.Text();
                  return "";
              }),
              "");
}
