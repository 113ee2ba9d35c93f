#pragma once

#include <string>

namespace zq::platform {

// Run-time loading of shared libraries by their Windows module names: "<stem>.dll" is the file
// "lib<stem>.so", looked for in the executable's folder first, then along the system's normal
// library search (the programs' run path included), then in the build's library folder.
class CModule {
public:
    // The Linux file name for a module name; names not ending in ".dll" are kept as they are.
    static std::string FileName(const std::string& moduleName);
    // Null when the library is found nowhere or cannot be loaded.
    static void* Load(const std::string& moduleName);
    static void* Symbol(void* module, const char* name);
    static void Unload(void* module);
    // The reason of the last failed Load or Symbol, for a message.
    static std::string LastError();
};

} // namespace zq::platform
