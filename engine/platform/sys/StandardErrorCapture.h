#pragma once

#include <cstddef>
#include <string>

namespace zq::platform {

// Takes what the process writes to its standard error (file descriptor 2: its own writes and those
// of every library in it, on any thread) into a temporary file from construction until Finish,
// which puts standard error back and answers the text. Meant for a call into a library that talks
// to the terminal while it probes (the sound system looking for a device), so that the caller can
// say in one line what came of it and keep the rest for the log. Nothing is taken when standard
// error cannot be redirected (no temporary file): what is written then goes where it always went.
// Main thread only; not nested.
class CStandardErrorCapture
{
public:
    CStandardErrorCapture();
    ~CStandardErrorCapture();
    CStandardErrorCapture(const CStandardErrorCapture&) = delete;
    CStandardErrorCapture& operator=(const CStandardErrorCapture&) = delete;

    bool IsCapturing() const { return m_Saved >= 0; }
    // Standard error as before; the text written meanwhile, its first kMaxKept bytes (a probe that
    // writes without end costs disk, not memory). Empty on every later call.
    std::string Finish();

    static constexpr std::size_t kMaxKept = 64 * 1024;

private:
    int m_Saved = -1; // standard error as it was
    int m_File = -1;  // the temporary file it goes to meanwhile
};

} // namespace zq::platform
