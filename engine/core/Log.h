#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zq::diag {

enum LogLevel {
    LogTrace = 0,
    LogInfo = 1,
    LogWarning = 2,
    LogError = 3,
};

// The engine's log: one text file of time-stamped lines
//   [hh:mm:ss:mmm][channel][level]: message
// with the time since Open (hours not wrapped at 24). Every level is written; lines of level 3 or
// more are flushed at once. Until Open succeeds nothing is recorded anywhere. Main thread only.
//
// Formats follow this platform's printf: in a narrow format %s takes a char*; in a wide format %s
// takes a narrow char* as well and %ls a wchar_t*. Text that comes from outside (scripts, data)
// must never be used as a format: pass it through PrintText / PrintTextW or as a "%s" argument.
class CLog {
public:
    static CLog& Instance();

    // Creates (or replaces) the log file at the path and logs "log created". A log that another running
    // copy of the program writes is kept, and this one's lines follow it. When the file cannot be
    // created the log stays without a file and drops every line.
    void Open(const std::wstring& path);
    bool IsOpen() const { return m_File != nullptr; }

    void Print(const char* channel, int level, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    void PrintW(const char* channel, int level, const wchar_t* fmt, ...);
    // Writes the text as it is, percent signs included.
    void PrintText(const char* channel, int level, const char* text);
    void PrintTextW(const char* channel, int level, const wchar_t* text);

    void Flush();

    // Closes the file so that tests can start from a log without one; the program never calls it.
    void Close();

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

private:
    CLog() = default;

    void WritePrefix(const char* channel, int level);
    void EndLine(int level);
    void WriteLine(const char* channel, int level, const std::string& message);

    std::FILE* m_File = nullptr;
    uint32_t m_CreationTick = 0;
};

} // namespace zq::diag
