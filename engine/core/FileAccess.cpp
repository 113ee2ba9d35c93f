/*
 * Thin wrappers that convert wide paths and modes to UTF-8 and pass them to the platform layer;
 * the narrow forms check for null first.
 */
#include "engine/core/FileAccess.h"

#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"

namespace zq::core {

std::FILE* FileOpenW(const std::wstring& path, const std::wstring& mode)
{
    return platform::OpenFile(misc::WideToUtf8(path), misc::WideToUtf8(mode));
}

std::FILE* FileOpenA(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return platform::OpenFile(path, mode);
}

int FileAccessW(const std::wstring& path, int mode)
{
    return platform::AccessPath(misc::WideToUtf8(path), mode);
}

int FileAccessA(const char* path, int mode)
{
    // A null path gives -1, the same as a path without the access asked for.
    return path ? platform::AccessPath(path, mode) : -1;
}

void SetNamedFullAccess(const std::wstring& /*path*/, bool /*inherit*/)
{
}

} // namespace zq::core
