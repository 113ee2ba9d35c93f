#pragma once

#include "support/TempDir.h"

#include <string>

namespace zqtest {

// Sends the engine's log to a temporary file for one scope.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far.
    std::string Text() const;
    std::string Content() const { return Text(); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    TempDir m_Dir;
};

} // namespace zqtest
