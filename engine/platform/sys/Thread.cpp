#include "engine/platform/sys/Thread.h"

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <system_error>

namespace zq::platform {

namespace {

std::atomic<bool> g_FailStarts{false};

} // namespace

Thread::~Thread()
{
    Join();
}

bool Thread::Start(std::function<void()> body)
{
    if (m_Thread.joinable() || !body || g_FailStarts.load())
        return false;
    try {
        m_Thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::Join()
{
    if (!m_Thread.joinable())
        return;
    // A thread cannot wait for itself; let it finish on its own.
    if (m_Thread.get_id() == std::this_thread::get_id())
        m_Thread.detach();
    else
        m_Thread.join();
}

void Thread::RaiseToTimeCritical()
{
    if (!m_Thread.joinable())
        return;
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    // Unprivileged processes get EPERM here; the thread then runs at normal priority.
    pthread_setschedparam(m_Thread.native_handle(), SCHED_FIFO, &param);
}

void Thread::SimulateStartFailure(bool fail)
{
    g_FailStarts.store(fail);
}

void SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace zq::platform
