/*
 * Forwards an event query's calls to its device, which does the backend work; once the device is
 * gone, Issue and GetData answer D3DERR_INVALIDCALL and Wait returns at once. GetData writes the
 * datum itself, 1, only when the device answers D3D_OK.
 */
#include "engine/platform/gfx/GfxQuery.h"

#include "engine/platform/gfx/GfxDevice.h"

namespace zq::platform::gfx {

CGfxQuery::~CGfxQuery()
{
    if (GetDevice())
        GetDevice()->QueryDestroyed(*this);
}

Result CGfxQuery::Issue(uint32_t flags)
{
    if (!GetDevice())
        return D3DERR_INVALIDCALL;
    return GetDevice()->IssueQuery(*this, flags);
}

Result CGfxQuery::GetData(void* data, uint32_t size, uint32_t flags)
{
    if (!GetDevice())
        return D3DERR_INVALIDCALL;
    const Result r = GetDevice()->QueryData(*this, flags);
    // An event query's datum is a 32-bit true once the event has passed.
    if (r == D3D_OK && data && size >= sizeof(uint32_t))
        *static_cast<uint32_t*>(data) = 1;
    return r;
}

void CGfxQuery::Wait(uint32_t milliseconds)
{
    if (GetDevice())
        GetDevice()->WaitQuery(*this, milliseconds);
}

} // namespace zq::platform::gfx
