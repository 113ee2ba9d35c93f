#include "support/FifoAtName.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zqtest {

namespace {

// Far longer than any open of a file takes, even under the sanitizers.
constexpr std::chrono::seconds kPatience{5};

} // namespace

FifoAtName::FifoAtName(const std::string& path) : m_Path(path)
{
    m_Made = ::mkfifo(path.c_str(), 0600) == 0;
    if (m_Made)
        m_Watcher = std::thread(&FifoAtName::Watch, this);
}

FifoAtName::~FifoAtName()
{
    if (m_Watcher.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Ending = true;
        }
        m_Ended.notify_all();
        m_Watcher.join();
    }
    // Held until now: a writer let go on would otherwise write into a FIFO nobody reads.
    if (m_ReadEnd >= 0)
        ::close(m_ReadEnd);
}

void FifoAtName::Watch()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Ended.wait_for(lock, kPatience, [this] { return m_Ending; }))
        return;
    // Neither open waits. A writer appearing and going lets a waiting reader on to the end of the
    // data; the reader kept lets a waiting writer on.
    m_ReadEnd = ::open(m_Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writeEnd = ::open(m_Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writeEnd >= 0)
        ::close(writeEnd);
}

} // namespace zqtest
