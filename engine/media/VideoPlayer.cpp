#include "engine/media/VideoPlayer.h"

namespace zq::graphics {

void CVideoPlayer::PauseActive()
{
    // No player exists yet.
}

void CVideoPlayer::ResumeActive()
{
    // No player exists yet.
}

} // namespace zq::graphics
