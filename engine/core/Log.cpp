#include "engine/core/Log.h"

#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/LogFile.h"

#include <cerrno>
#include <cstdarg>
#include <cwchar>
#include <vector>

namespace zq::diag {

namespace {

// Wide messages are formatted into a buffer that grows up to this many characters (terminator
// included); longer messages are cut there.
constexpr std::size_t kMaxWideMessage = 65536;
constexpr std::size_t kFirstWideBuffer = 512;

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

void CLog::Open(const std::wstring& path)
{
    Close();
    m_CreationTick = platform::Clock::TickCount();
    m_File = platform::OpenLogFile(misc::WideToUtf8(path));
    if (!m_File)
        return;
    PrintText("log", LogInfo, "log created");
}

void CLog::Close()
{
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
}

void CLog::Flush()
{
    if (m_File)
        std::fflush(m_File);
}

void CLog::WritePrefix(const char* channel, int level)
{
    const uint32_t e = platform::Clock::TickCount() - m_CreationTick;
    std::fprintf(m_File, "[%02i:%02i:%02i:%03i][%s][%i]: ", static_cast<int>(e / 3600000u),
                 static_cast<int>(e / 60000u % 60u), static_cast<int>(e / 1000u % 60u),
                 static_cast<int>(e % 1000u), channel ? channel : "", level);
}

void CLog::EndLine(int level)
{
    std::fputc('\n', m_File);
    if (level >= LogError)
        std::fflush(m_File);
}

void CLog::WriteLine(const char* channel, int level, const std::string& message)
{
    WritePrefix(channel, level);
    std::fwrite(message.data(), 1, message.size(), m_File);
    EndLine(level);
}

void CLog::Print(const char* channel, int level, const char* fmt, ...)
{
    if (!m_File)
        return;
    WritePrefix(channel, level);
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        std::vfprintf(m_File, fmt, args);
        va_end(args);
    }
    EndLine(level);
}

void CLog::PrintW(const char* channel, int level, const wchar_t* fmt, ...)
{
    if (!m_File)
        return;
    std::wstring message;
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        message = FormatWide(fmt, args);
        va_end(args);
    }
    // The file is a byte stream: wide text goes in as UTF-8, never through wide stream output.
    WriteLine(channel, level, misc::WideToUtf8(message));
}

void CLog::PrintText(const char* channel, int level, const char* text)
{
    if (!m_File)
        return;
    WriteLine(channel, level, text ? std::string(text) : std::string());
}

void CLog::PrintTextW(const char* channel, int level, const wchar_t* text)
{
    if (!m_File)
        return;
    WriteLine(channel, level, text ? misc::WideToUtf8(text) : std::string());
}

} // namespace zq::diag
