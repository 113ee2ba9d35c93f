/*
 * Gives back one reference and destroys the object when none remain.
 */
#include "engine/platform/gfx/GfxResource.h"

namespace zq::platform::gfx {

uint32_t CGfxResource::Release()
{
    const uint32_t left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

} // namespace zq::platform::gfx
