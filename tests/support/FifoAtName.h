#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zqtest {

// A FIFO made at a name where the code under test expects a file. Code that opens it and waits for
// the other end would hang its test; so when the FIFO lives on for a few seconds, the other end is
// opened for it (a waiting reader then reads the end of the data, a waiting writer's data go
// nowhere), and the test goes on to fail on what that code did.
class FifoAtName {
public:
    explicit FifoAtName(const std::string& path);
    ~FifoAtName();
    FifoAtName(const FifoAtName&) = delete;
    FifoAtName& operator=(const FifoAtName&) = delete;

    bool IsMade() const { return m_Made; }

private:
    void Watch();

    std::string m_Path;
    bool m_Made = false;
    int m_ReadEnd = -1;
    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_Ending = false;
    std::thread m_Watcher;
};

} // namespace zqtest
