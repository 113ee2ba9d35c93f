#include "engine/platform/sys/MappedFile.h"

#include "engine/core/Log.h"
#include "engine/platform/sys/FileSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zq::platform {

namespace {

// A mapped file cut short on disk while it is mapped (rewritten in place, truncated) makes a read of
// its lost part raise SIGBUS, which ends the process, whichever thread read it. In a program that
// outlives such files, the handler puts a page of zeros where the fault was instead: the reader gets
// bytes that make no sense to it, as from a damaged file, which it refuses, and the next look at the
// message loop logs the file. Slots hold what the handler may look at without locks.
struct Slot
{
    std::atomic<uintptr_t> begin{0}; // 0 free, 1 being filled
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> reported{false}; // once per mapping, however many of its pages are lost
    char path[512] = {};
};
constexpr std::size_t kSlots = 256;
Slot g_Slots[kSlots];
struct sigaction g_Previous; // zeroed, as every global
std::atomic<bool> g_Installed{false};
uintptr_t g_Page = 4096;

// The files found cut short and not logged yet. The handler takes a free report, copies the path and
// only then marks it ready; the log frees it after printing, so it never reads a path half copied.
enum ReportState
{
    Free,
    Writing,
    Ready
};
struct Report
{
    std::atomic<int> state{Free};
    char path[sizeof(Slot::path)] = {};
};
constexpr std::size_t kReports = 8;
Report g_Reports[kReports];
std::atomic<bool> g_Unreported{false}; // a file found with every report taken

void Tell(const char* path)
{
    for (Report& report : g_Reports) {
        int expected = Free;
        if (report.state.compare_exchange_strong(expected, Writing)) {
            std::memcpy(report.path, path, sizeof(report.path));
            report.state.store(Ready);
            return;
        }
    }
    g_Unreported.store(true);
}

// True when the fault was a read of a watched mapping past its file's end, which now reads as a page
// of zeros. Only the kernel's own fault says where a read failed: a SIGBUS sent (kill, raise,
// sigqueue) carries whatever address its sender put in, and a live page of the file must stay.
bool PutInZeros(const siginfo_t* info)
{
    if (info->si_code != BUS_ADRERR)
        return false;
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& slot : g_Slots) {
        const uintptr_t begin = slot.begin.load();
        if (begin <= 1 || at < begin || at >= slot.end.load())
            continue;
        void* zeros = mmap(reinterpret_cast<void*>(at & ~(g_Page - 1)), g_Page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            return false;
        if (!slot.reported.exchange(true))
            Tell(slot.path);
        return true;
    }
    return false;
}

// Any other SIGBUS is the handler's there was before, as if this one were not there (it runs with
// this handler's mask). The default ends the process: a fault comes again once this handler returns,
// and a signal sent, which does not, is sent again.
void ToPrevious(int signal, siginfo_t* info, void* context)
{
    const bool sent = info->si_code <= 0;
    if (g_Previous.sa_flags & SA_SIGINFO) {
        g_Previous.sa_sigaction(signal, info, context);
    } else if (g_Previous.sa_handler != SIG_DFL && g_Previous.sa_handler != SIG_IGN) {
        g_Previous.sa_handler(signal);
    } else if (!sent || g_Previous.sa_handler == SIG_DFL) {
        // An ignored SIGBUS that is a fault ends the process all the same.
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(SIGBUS, &byDefault, nullptr);
        if (sent)
            raise(SIGBUS);
    }
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    // The code it interrupted may be about to read errno.
    const int error = errno;
    if (!PutInZeros(info))
        ToPrevious(signal, info, context);
    errno = error;
}

// The slot the view is guarded by, or null when all are taken.
Slot* Guard(const void* view, std::size_t size, const std::string& path)
{
    for (Slot& slot : g_Slots) {
        uintptr_t expected = 0;
        if (!slot.begin.compare_exchange_strong(expected, 1))
            continue;
        std::strncpy(slot.path, path.c_str(), sizeof(slot.path) - 1);
        slot.reported.store(false);
        slot.end.store(reinterpret_cast<uintptr_t>(view) + size);
        slot.begin.store(reinterpret_cast<uintptr_t>(view));
        return &slot;
    }
    return nullptr;
}

void Unguard(const void* view)
{
    for (Slot& slot : g_Slots) {
        if (slot.begin.load() == reinterpret_cast<uintptr_t>(view)) {
            slot.begin.store(1);
            slot.end.store(0);
            slot.begin.store(0);
            return;
        }
    }
}

// With every slot taken the file is read into memory of its own, which no change on disk reaches.
void* ReadWhole(int fd, std::size_t size)
{
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (view == MAP_FAILED)
        return view;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, static_cast<char*>(view) + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::munmap(view, size);
            errno = error;
            return MAP_FAILED;
        }
        if (n == 0)
            break; // cut short since: the rest stays zeros
        done += static_cast<std::size_t>(n);
    }
    ::mprotect(view, size, PROT_READ);
    return view;
}

} // namespace

void MappedFile::OutliveCutShortFiles()
{
    if (g_Installed.exchange(true))
        return;
    g_Page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_Previous);
}

std::string MappedFile::LogCutShort()
{
    std::string first;
    for (Report& report : g_Reports) {
        if (report.state.load() != Ready)
            continue;
        diag::CLog::Instance().Print(
            "platform", diag::LogError,
            "%s was cut short on disk while the program read it: what it lost reads as zeros", report.path);
        if (first.empty())
            first = report.path;
        report.state.store(Free);
    }
    if (g_Unreported.exchange(false))
        diag::CLog::Instance().Print("platform", diag::LogError,
                                     "more files were cut short on disk while the program read them: what "
                                     "they lost reads as zeros");
    return first;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Size(std::exchange(other.m_Size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path)
{
    Close();
    if (!AcceptPath(path))
        return false;
    // Non-blocking, so that a FIFO in place of a data file cannot hang the open; it is refused below.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (!error && !S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    else if (!error && st.st_size <= 0)
        error = ENODATA;
    if (error) {
        ::close(fd);
        errno = error;
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view != MAP_FAILED && !Guard(view, size, path)) {
        ::munmap(view, size);
        view = ReadWhole(fd, size);
    }
    error = errno;
    ::close(fd);
    if (view == MAP_FAILED) {
        errno = error;
        return false;
    }
    m_Data = static_cast<const uint8_t*>(view);
    m_Size = size;
    return true;
}

void MappedFile::Close()
{
    if (m_Data) {
        Unguard(m_Data);
        ::munmap(const_cast<uint8_t*>(m_Data), m_Size);
    }
    m_Data = nullptr;
    m_Size = 0;
}

} // namespace zq::platform
