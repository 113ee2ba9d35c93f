#pragma once

namespace zq::platform {

// Holds SDL's video subsystem (and with it the event subsystem) initialised for as long as the
// object lives. SDL counts the holders, so windows and the platform object each hold their own.
class CVideoSubsystem
{
public:
    CVideoSubsystem() = default;
    ~CVideoSubsystem() { Release(); }
    CVideoSubsystem(const CVideoSubsystem&) = delete;
    CVideoSubsystem& operator=(const CVideoSubsystem&) = delete;

    // False, with a log line, when SDL cannot start video (no display and no headless driver).
    bool Acquire();
    void Release();
    bool IsHeld() const { return m_Held; }

    static bool IsRunning();

private:
    bool m_Held = false;
};

} // namespace zq::platform
