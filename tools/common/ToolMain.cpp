#include "tools/common/ToolMain.h"

#include "engine/platform/sys/StandardStreams.h"
#include "engine/platform/sys/StopSignals.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zq::tools {

namespace {

// The errno of the first write to standard output that failed, 0 while none has.
int g_OutputError = 0;

void NoteOutputError(int error)
{
    if (g_OutputError == 0)
        g_OutputError = error;
}

// 0 when everything printed reached its file, else the errno of the write that failed; -1 when the
// stream failed without a reason known (a write that went around PrintOutput and WriteOutput).
int CloseStandardOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0)
        NoteOutputError(errno);
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    if (std::fclose(stdout) != 0)
        NoteOutputError(errno);
    if (g_OutputError == 0 && failedBefore)
        return -1;
    return g_OutputError;
}

} // namespace

void PrintOutput(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    errno = 0;
    if (std::vfprintf(stdout, format, args) < 0)
        NoteOutputError(errno);
    va_end(args);
}

void WriteOutput(const void* data, std::size_t size)
{
    errno = 0;
    if (std::fwrite(data, 1, size, stdout) != size)
        NoteOutputError(errno);
}

int RunMain(const char* name, int argc, char** argv, int (*body)(int argc, char** argv))
{
    if (!platform::OpenStandardStreams()) {
        std::fprintf(stderr, "%s: cannot open /dev/null for a closed standard stream: %s\n", name,
                     std::strerror(errno));
        return 1;
    }
    platform::FailWritesPastFileSizeLimit();
    const int status = body(argc, argv);
    if (const int error = CloseStandardOutput()) {
        std::fprintf(stderr, "%s: cannot write standard output%s%s\n", name, error > 0 ? ": " : "",
                     error > 0 ? std::strerror(error) : "");
        return status != 0 ? status : 1;
    }
    return status;
}

} // namespace zq::tools
