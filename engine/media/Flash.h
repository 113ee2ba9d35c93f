#pragma once

namespace zq::graphics {

// Hosts a Flash movie.
//
// So far it is the part the application calls when it is deactivated and reactivated. This platform
// has no Flash player, so no movie is ever live and there is nothing to pause.
class CFlash {
public:
    // Pauses (or resumes) every live movie and counts the pauses in its "pause_count" variable.
    static void PauseAll(bool pause);
};

} // namespace zq::graphics
