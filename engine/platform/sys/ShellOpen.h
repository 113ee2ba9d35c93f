#pragma once

#include <functional>
#include <string>

namespace zq::platform {

// Opens a file for viewing and editing with whatever the desktop uses for it (xdg-open), as the
// shell's "edit" verb does. Tests replace the opener so that nothing is ever launched.
class ShellOpen {
public:
    using Opener = std::function<bool(const std::string& path)>;

    // Starts the handler for the file (UTF-8 path) and returns without waiting for it; false when
    // it cannot be started.
    static bool OpenForEditing(const std::string& path);

    // Replaces the opener; an empty function restores the desktop's.
    static void SetOpener(Opener opener);
};

} // namespace zq::platform
