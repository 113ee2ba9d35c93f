#pragma once

#include <memory>
#include <mutex>

namespace zq::platform {

// A lock the owning thread may enter again (recursive), with the explicit set-up and tear-down of
// the Windows critical section it stands in for. Enter and Leave on a section that is not set up
// do nothing, so a missed Init cannot crash.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Init();
    // Must not be called while a thread is inside.
    void Delete();
    bool IsInitialized() const { return m_Mutex != nullptr; }

    void Enter();
    // True when the section was entered without waiting.
    bool TryEnter();
    void Leave();

private:
    std::unique_ptr<std::recursive_mutex> m_Mutex;
};

} // namespace zq::platform
