/*
 * Runs test steps under another identity, either as a player user or in a separate child process.
 * When the test runs as root, Run forks and drops to uid and gid 65534 before running the steps.
 * Otherwise it runs the steps in place under the test's own user. InChildProcess forks, runs an
 * optional set-up and then the steps, and sends the steps' failure text back through a pipe. The
 * parent then adds to that text how the child process ended.
 */
#include "support/AsPlayer.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kNoSetUp = "the set-up of the child process failed";

} // namespace

bool AsPlayer::IsOtherUser()
{
    // The effective uid is checked, so a process that keeps root only as its real uid is not
    // treated as the other user.
    return ::geteuid() == 0;
}

uid_t AsPlayer::Uid()
{
    return IsOtherUser() ? kNobody : ::geteuid();
}

gid_t AsPlayer::Gid()
{
    return IsOtherUser() ? static_cast<gid_t>(kNobody) : ::getegid();
}

bool AsPlayer::Give(const std::string& path)
{
    // lchown changes the ownership of a symbolic link itself, not of the file it points to.
    // Without root it does nothing and reports success.
    return !IsOtherUser() || ::lchown(path.c_str(), Uid(), Gid()) == 0;
}

std::string AsPlayer::Run(const std::function<std::string()>& steps)
{
    if (!IsOtherUser())
        return steps();
    const std::string failure = InChildProcess(
        steps, [] { return ::setgroups(0, nullptr) == 0 && ::setgid(Gid()) == 0 && ::setuid(Uid()) == 0; });
    // The set-up failure text is translated here so the message names the user that could not be
    // taken on.
    return failure == kNoSetUp ? "cannot become the user nobody" : failure;
}

std::string InChildProcess(const std::function<std::string()>& steps, const std::function<bool()>& setUp)
{
    int answer[2];
    if (::pipe(answer) != 0)
        return "no pipe to the child process";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(answer[0]);
        ::close(answer[1]);
        return "no child process";
    }
    // In the child, an empty set-up counts as passed. If the set-up fails, the steps never run,
    // and the child reports kNoSetUp instead.
    if (child == 0) {
        ::close(answer[0]);
        std::string failure = kNoSetUp;
        if (!setUp || setUp())
            failure = steps();
        zq::diag::CLog::Instance().Flush();
        // What the test framework printed in the child is seen before the parent goes on.
        std::fflush(nullptr);
        const char* p = failure.data();
        // The write is retried on partial writes and stops at the first error. The child still
        // exits with status 0, so a lost answer shows up only as missing text.
        for (size_t left = failure.size(); left > 0;) {
            const ssize_t n = ::write(answer[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof(buffer))) > 0;)
        failure.append(buffer, static_cast<size_t>(n));
    ::close(answer[0]);
    int status = 0;
    // Any exit other than a normal status 0 is appended to the text. For example, a child killed
    // by signal 9 adds ", signal 9" to the status.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failure += " (the child process ended abnormally: status " + std::to_string(status) +
                   (WIFSIGNALED(status) ? std::string(", signal ") + std::to_string(WTERMSIG(status)) : "") +
                   ")";
    return failure;
}

} // namespace zqtest
