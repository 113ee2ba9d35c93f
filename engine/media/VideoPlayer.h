#pragma once

namespace zq::graphics {

// Plays an Ogg/Theora video with its sound.
//
// So far it is the part the application calls when it is deactivated and reactivated; players
// arrive with video playback, until then no player is active.
class CVideoPlayer {
public:
    // Pause and resume the most recently constructed player's clip.
    static void PauseActive();
    static void ResumeActive();
};

} // namespace zq::graphics
