/*
 * Sends descriptor 2 into an unnamed temporary file between construction and Finish, then reads
 * that file back. The constructor flushes stdio, saves a close-on-exec copy of descriptor 2 and
 * points 2 at the file; Finish flushes again, restores 2 from the copy and reads from offset 0. A
 * non-negative m_Saved marks a capture under way.
 */
#include "engine/platform/sys/StandardErrorCapture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace zq::platform {

namespace {

// An unnamed file: nothing is left behind, whatever ends the process.
int OpenTemporaryFile()
{
    const char* folder = std::getenv("TMPDIR");
    // TMPDIR first, then /tmp; an unset or empty TMPDIR is skipped.
    for (const char* candidate : {folder, "/tmp"}) {
        if (!candidate || !*candidate)
            continue;
        const int fd = ::open(candidate, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
    }
    // File systems without unnamed files: a named one, removed at once.
    char name[] = "/tmp/zq-stderr-XXXXXX";
    const int fd = ::mkostemp(name, O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name);
    return fd;
}

} // namespace

CStandardErrorCapture::CStandardErrorCapture()
{
    // Text already buffered goes to the old standard error, not into the file.
    std::fflush(stderr);
    m_File = OpenTemporaryFile();
    if (m_File < 0)
        return;
    m_Saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // On failure nothing stays open and both are -1, so Finish answers empty.
    if (m_Saved < 0 || ::dup2(m_File, STDERR_FILENO) < 0) {
        if (m_Saved >= 0)
            ::close(m_Saved);
        m_Saved = -1;
        ::close(m_File);
        m_File = -1;
    }
}

CStandardErrorCapture::~CStandardErrorCapture()
{
    Finish();
}

std::string CStandardErrorCapture::Finish()
{
    if (m_Saved < 0)
        return std::string();
    std::fflush(stderr);
    ::dup2(m_Saved, STDERR_FILENO);
    ::close(m_Saved);
    m_Saved = -1;

    std::string text;
    char buffer[4096];
    off_t at = 0;
    while (text.size() < kMaxKept) {
        // pread at an explicit offset: the shared file offset sits at the end after the writes
        // through descriptor 2.
        const ssize_t n = ::pread(m_File, buffer, sizeof(buffer), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    // The last read can overshoot: 65000 bytes plus 4096 gives 69096, cut to 65536.
    if (text.size() > kMaxKept)
        text.resize(kMaxKept);
    ::close(m_File);
    m_File = -1;
    return text;
}

} // namespace zq::platform
