/*
 * Loads one file by passing it as a one-name stream list.
 */
#include "engine/media/OpaqueVideo.h"

namespace zq::graphics {

bool COpaqueVideo::LoadFromFile(const char* name)
{
    const char* names[] = {name};
    return LoadStreams(names);
}

} // namespace zq::graphics
