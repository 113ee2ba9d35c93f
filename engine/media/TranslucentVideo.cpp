/*
 * Passes the colour and alpha file names, colour first, to the two-stream loader.
 */
#include "engine/media/TranslucentVideo.h"

namespace zq::graphics {

bool CTranslucentVideo::LoadFromFile(const char* colour, const char* alpha)
{
    const char* names[] = {colour, alpha};
    return LoadStreams(names);
}

} // namespace zq::graphics
