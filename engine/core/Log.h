#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zq::diag {

enum LogLevel {
    LogTrace = 0,
    LogInfo = 1,
    LogWarning = 2,
    LogError = 3,
};

// The engine's log: one text file of time-stamped lines
//   [hh:mm:ss:mmm][channel][level]: message
// with the time since Open (hours not wrapped at 24). Every level is written, each line on the disk
// as soon as it is logged (in one write, so that the file can be watched while the program runs
// and a crash loses no line). Until Open succeeds nothing is recorded anywhere, unless the program
// asks for its early lines to be held (HoldEarlyLines). Main thread only.
//
// Formats follow this platform's printf: in a narrow format %s takes a char*; in a wide format %s
// takes a narrow char* as well and %ls a wchar_t*. Text that comes from outside (scripts, data)
// must never be used as a format: pass it through PrintText / PrintTextW or as a "%s" argument.
class CLog {
public:
    static CLog& Instance();

    // Creates (or replaces) the log file at the path and logs "log created". When the file cannot be
    // created the log stays without a file and drops every line. A log that another running copy of
    // the program writes is kept, and this one's lines follow it; with waitIfShared it is left
    // alone instead: until this copy knows whether it runs (Claim) or ends as the second copy
    // (Abandon), its lines are held in memory.
    void Open(const std::wstring& path, bool waitIfShared = false);
    bool IsOpen() const { return m_File != nullptr || m_Waiting; }
    // What the program logs before it knows where its log goes (the saves folder prepared before the
    // application exists) is held in memory from now until the first Open, and logged there after
    // "log created", timed at the opening; a log that cannot be opened drops it, as does Close.
    void HoldEarlyLines();
    // This copy runs: a log that waited for another copy's file takes it now (emptied when that copy
    // is gone, written behind its lines otherwise) and writes the lines it held. Nothing otherwise.
    void Claim();
    // This copy ends because another runs: the lines held are dropped, the other's file untouched.
    void Abandon();

    void Print(const char* channel, int level, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    void PrintW(const char* channel, int level, const wchar_t* fmt, ...);
    // Writes the text as it is, percent signs included.
    void PrintText(const char* channel, int level, const char* text);
    void PrintTextW(const char* channel, int level, const wchar_t* text);

    void Flush();
    // How many lines logged since Open did not reach the file whole (a full disk, a file size limit):
    // what they said is lost to whoever reads the file, an error among them.
    std::size_t GetLostLines() const { return m_LostLines; }
    // Why the first of them was lost (errno), 0 when none was.
    int GetLostError() const { return m_LostError; }

    // Closes the file so that tests can start from a log without one; the program never calls it.
    void Close();

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

private:
    CLog() = default;

    void WriteLine(const char* channel, int level, const char* message, std::size_t length);
    // Whether a line logged now is written or held.
    bool TakesLines() const { return IsOpen() || m_HoldingEarly; }
    void CloseFile();
    void WriteEarlyLines();
    void DropEarlyLines();

    std::FILE* m_File = nullptr;
    std::size_t m_LostLines = 0;
    int m_LostError = 0;
    uint32_t m_CreationTick = 0;
    // A log waiting for Claim or Abandon: its path and the lines held meanwhile.
    bool m_Waiting = false;
    std::string m_Path;
    std::string m_Held;
    // Lines logged before the first Open, while HoldEarlyLines is in force.
    struct EarlyLine {
        std::string channel;
        int level;
        std::string message;
    };
    bool m_HoldingEarly = false;
    std::vector<EarlyLine> m_Early;
    std::size_t m_EarlyBytes = 0;
};

} // namespace zq::diag
