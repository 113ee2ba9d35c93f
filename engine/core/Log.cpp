#include "engine/core/Log.h"

#include "engine/misc/FormatText.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/LogFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace zq::diag {

namespace {

// Wide messages are formatted into a buffer that grows up to this many characters (terminator
// included); longer messages are cut there.
constexpr std::size_t kMaxWideMessage = 65536;
constexpr std::size_t kFirstWideBuffer = 512;
// Lines logged while the log waits to learn whether this copy runs are held up to this size.
constexpr std::size_t kMaxHeldBytes = 1 << 20;

std::wstring FormatWide(const wchar_t* fmt, va_list args)
{
    std::vector<wchar_t> buffer;
    for (std::size_t size = kFirstWideBuffer;; size *= 2) {
        if (size > kMaxWideMessage)
            size = kMaxWideMessage;
        // Zero-filled, so whatever vswprintf leaves behind on failure is text or terminator.
        buffer.assign(size, L'\0');
        va_list copy;
        va_copy(copy, args);
        errno = 0;
        const int n = std::vswprintf(buffer.data(), size, fmt, copy);
        va_end(copy);
        if (n >= 0 && static_cast<std::size_t>(n) < size)
            return std::wstring(buffer.data(), static_cast<std::size_t>(n));
        // A narrow argument that is not valid in the current locale: growing will not help, keep
        // what was formatted before it. Otherwise the buffer was too small.
        if ((n < 0 && errno == EILSEQ) || size == kMaxWideMessage) {
            buffer.back() = L'\0';
            return std::wstring(buffer.data());
        }
    }
}

} // namespace

CLog& CLog::Instance()
{
    // Never destroyed, so that anything may still log while the process ends.
    static CLog* log = new CLog;
    return *log;
}

void CLog::Open(const std::wstring& path, bool waitIfShared)
{
    CloseFile();
    m_CreationTick = platform::Clock::TickCount();
    m_LostLines = 0;
    m_LostError = 0;
    m_Path = misc::WideToUtf8(path);
    bool heldElsewhere = false;
    bool withoutModes = false;
    m_File = platform::OpenLogFile(m_Path,
                                   waitIfShared ? platform::LogSharing::Wait : platform::LogSharing::Append,
                                   &heldElsewhere, &withoutModes);
    m_Waiting = !m_File && heldElsewhere;
    if (!IsOpen()) {
        DropEarlyLines();
        return;
    }
    PrintText("log", LogInfo, "log created");
    WriteEarlyLines();
    if (withoutModes)
        platform::AtomicFile::LogWithoutModes(m_Path);
}

void CLog::HoldEarlyLines()
{
    if (!IsOpen())
        m_HoldingEarly = true;
}

void CLog::WriteEarlyLines()
{
    for (const EarlyLine& line : m_Early)
        WriteLine(line.channel.c_str(), line.level, line.message.data(), line.message.size());
    DropEarlyLines();
}

void CLog::DropEarlyLines()
{
    m_HoldingEarly = false;
    std::vector<EarlyLine>().swap(m_Early);
    m_EarlyBytes = 0;
}

void CLog::Claim()
{
    if (!m_Waiting)
        return;
    m_Waiting = false;
    bool withoutModes = false;
    m_File = platform::OpenLogFile(m_Path, platform::LogSharing::Append, nullptr, &withoutModes);
    if (m_File && !m_Held.empty()) {
        std::fwrite(m_Held.data(), 1, m_Held.size(), m_File);
        std::fflush(m_File);
    }
    std::string().swap(m_Held);
    if (withoutModes)
        platform::AtomicFile::LogWithoutModes(m_Path);
}

void CLog::Abandon()
{
    m_Waiting = false;
    std::string().swap(m_Held);
}

void CLog::Close()
{
    CloseFile();
    DropEarlyLines();
}

void CLog::CloseFile()
{
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    Abandon();
}

void CLog::Flush()
{
    if (m_File)
        std::fflush(m_File);
}

void CLog::WriteLine(const char* channel, int level, const char* message, std::size_t length)
{
    if (!IsOpen()) {
        if (m_HoldingEarly && m_EarlyBytes + length <= kMaxHeldBytes) {
            m_Early.push_back(EarlyLine{channel ? channel : "", level, std::string(message, length)});
            m_EarlyBytes += length;
        }
        return;
    }
    const uint32_t e = platform::Clock::TickCount() - m_CreationTick;
    char prefix[64];
    const int n = std::snprintf(prefix, sizeof(prefix), "[%02i:%02i:%02i:%03i][", static_cast<int>(e / 3600000u),
                                static_cast<int>(e / 60000u % 60u), static_cast<int>(e / 1000u % 60u),
                                static_cast<int>(e % 1000u));
    std::string line;
    line.reserve(static_cast<std::size_t>(n) + length + 64);
    line.append(prefix, static_cast<std::size_t>(n));
    line += channel ? channel : "";
    line += "][";
    line += std::to_string(level);
    line += "]: ";
    line.append(message, length);
    line += '\n';
    if (m_File) {
        // One write a line: a watcher sees whole lines, a crash loses none, and a copy writing
        // behind another's lines never cuts into one.
        errno = 0;
        const bool whole = std::fwrite(line.data(), 1, line.size(), m_File) == line.size();
        if (std::fflush(m_File) != 0 || !whole) {
            if (m_LostLines++ == 0)
                m_LostError = errno != 0 ? errno : EIO;
            std::clearerr(m_File);
        }
    } else if (m_Waiting && m_Held.size() + line.size() <= kMaxHeldBytes) {
        m_Held += line;
    }
}

void CLog::Print(const char* channel, int level, const char* fmt, ...)
{
    if (!TakesLines())
        return;
    std::string message;
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        message = misc::FormatTextV(fmt, args);
        va_end(args);
    }
    WriteLine(channel, level, message.data(), message.size());
}

void CLog::PrintW(const char* channel, int level, const wchar_t* fmt, ...)
{
    if (!TakesLines())
        return;
    std::wstring message;
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        message = FormatWide(fmt, args);
        va_end(args);
    }
    // The file is a byte stream: wide text goes in as UTF-8, never through wide stream output.
    const std::string text = misc::WideToUtf8(message);
    WriteLine(channel, level, text.data(), text.size());
}

void CLog::PrintText(const char* channel, int level, const char* text)
{
    if (!TakesLines())
        return;
    WriteLine(channel, level, text ? text : "", text ? std::strlen(text) : 0);
}

void CLog::PrintTextW(const char* channel, int level, const wchar_t* text)
{
    if (!TakesLines())
        return;
    const std::string narrow = text ? misc::WideToUtf8(text) : std::string();
    WriteLine(channel, level, narrow.data(), narrow.size());
}

} // namespace zq::diag
