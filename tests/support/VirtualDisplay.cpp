#include "support/VirtualDisplay.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

VirtualDisplay::VirtualDisplay(int width, int height)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    m_Pid = ::fork();
    if (m_Pid == 0) {
        ::close(ends[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(ends[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // A server left by its last client resets, and refuses whoever connects meanwhile: the
        // test's own looks at the windows would then keep the program off the display now and then.
        // A desktop's server has its session's clients and never resets under a game.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    if (m_Pid < 0) {
        ::close(ends[0]);
        return;
    }
    // The server writes its display's number once it takes connections.
    char number[16] = {};
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < sizeof(number) - 1 && (n = ::read(ends[0], number + got, sizeof(number) - 1 - got)) > 0) {
        got += static_cast<std::size_t>(n);
        if (std::memchr(number, '\n', got))
            break;
    }
    ::close(ends[0]);
    if (got > 0)
        m_Name = ":" + std::string(number, std::strcspn(number, "\n"));
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_Pid > 0) {
        ::kill(m_Pid, SIGTERM);
        ::waitpid(m_Pid, nullptr, 0);
    }
}

} // namespace zqtest
