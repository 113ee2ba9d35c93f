#pragma once

#include <string>
#include <sys/types.h>

namespace zqtest {

// An X server of the test's own (Xvfb), with one screen of the size, for as long as the object
// lives; its display name once it takes connections, empty when there is none (the server is not
// installed).
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return m_Name; }

private:
    pid_t m_Pid = -1;
    std::string m_Name;
};

} // namespace zqtest
