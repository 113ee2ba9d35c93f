/*
 * Maps Windows module names to Linux shared-library file names and opens them with dlopen, trying
 * the executable's folder, then the default search, then the build folder when one is compiled in.
 * Load and Symbol record their failure text in the file-wide g_LastError, which LastError returns;
 * a success leaves the earlier text in place.
 */
#include "engine/platform/audio/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <climits>

namespace zq::platform {

namespace {

std::string g_LastError;

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    // readlink does not terminate the path, so its length n builds the string.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

} // namespace

std::string CModule::FileName(const std::string& moduleName)
{
    std::string name = moduleName;
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    const std::size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Example: "Audio\Bass.DLL" becomes "Audio/libBass.so"; the extension is compared in lower
    // case, the stem keeps its case, and a bare ".dll" is left alone.
    if (base.size() > 4) {
        std::string ext = base.substr(base.size() - 4);
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dll")
            base = "lib" + base.substr(0, base.size() - 4) + ".so";
    }
    return folder + base;
}

void* CModule::Load(const std::string& moduleName)
{
    const std::string file = FileName(moduleName);
    void* module = nullptr;
    // Only bare names are looked for beside the executable; a name with a slash is already a path
    // for dlopen.
    if (file.find('/') == std::string::npos) {
        const std::string beside = ExecutableFolder() + file;
        if (access(beside.c_str(), F_OK) == 0)
            module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!module)
        module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
#ifdef ZQ_BUILD_MODULE_DIR
    // Last, the build's own library folder (what the run path names, for callers it does not reach).
    if (!module && file.find('/') == std::string::npos) {
        const std::string built = std::string(ZQ_BUILD_MODULE_DIR) + "/" + file;
        module = dlopen(built.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
#endif
    if (!module) {
        const char* error = dlerror();
        g_LastError = error ? error : "cannot load " + file;
    }
    return module;
}

void* CModule::Symbol(void* module, const char* name)
{
    if (!module || !name)
        return nullptr;
    // Clearing dlerror first makes any text after a null dlsym belong to this lookup.
    dlerror();
    void* address = dlsym(module, name);
    if (!address) {
        const char* error = dlerror();
        g_LastError = error ? error : std::string("no symbol ") + name;
    }
    return address;
}

void CModule::Unload(void* module)
{
    if (module)
        dlclose(module);
}

std::string CModule::LastError()
{
    return g_LastError;
}

} // namespace zq::platform
