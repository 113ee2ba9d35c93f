#include "engine/media/Flash.h"

namespace zq::graphics {

void CFlash::PauseAll(bool)
{
    // No movie is ever live here.
}

} // namespace zq::graphics
