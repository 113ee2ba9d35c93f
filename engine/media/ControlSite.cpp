/*
 * Gives the site its counted release and two answers that depend on their argument; every other
 * request gets the fixed answer given in the class.
 */
#include "engine/media/ControlSite.h"

namespace zq::graphics {

using namespace platform::flash;

void CControlSite::Release()
{
    if (m_RefCount > 0 && --m_RefCount == 0)
        delete this;
}

int32_t CControlSite::AdjustRect(int32_t* rect)
{
    return rect ? ResultOk : ResultInvalidArgument;
}

int32_t CControlSite::GetMoniker(void** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return ResultNotImplemented;
}

} // namespace zq::graphics
