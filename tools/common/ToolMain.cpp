#include "tools/common/ToolMain.h"

#include "engine/platform/sys/StopSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zq::tools {

namespace {

// 0 when everything printed reached its file, else the errno of the write that failed (EIO when a
// failed write left none: the stream only remembers that one failed).
int CloseStandardOutput()
{
    errno = 0;
    int error = std::fflush(stdout) != 0 ? errno : 0;
    if (!error && std::ferror(stdout))
        error = EIO;
    errno = 0;
    if (std::fclose(stdout) != 0 && !error)
        error = errno ? errno : EIO;
    return error;
}

} // namespace

int RunMain(const char* name, int argc, char** argv, int (*body)(int argc, char** argv))
{
    platform::FailWritesPastFileSizeLimit();
    const int status = body(argc, argv);
    if (const int error = CloseStandardOutput()) {
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", name, std::strerror(error));
        return status != 0 ? status : 1;
    }
    return status;
}

} // namespace zq::tools
