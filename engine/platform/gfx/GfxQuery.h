#pragma once

#include "engine/platform/gfx/GfxResource.h"
#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>

namespace zq::platform::gfx {

// An event query: Issue with D3DISSUE_END marks the point in the command stream; GetData answers
// S_FALSE while the device has not reached it, D3D_OK once it has (or when nothing was issued), and
// D3DERR_DEVICELOST while the device is lost.
class CGfxQuery : public CGfxResource
{
public:
    uint32_t GetType() const { return D3DQUERYTYPE_EVENT; }
    Result Issue(uint32_t flags);
    Result GetData(void* data, uint32_t size, uint32_t flags);
    // Sleeps until the event has passed or the time is up, flushing the commands first. A caller
    // waiting for a frame puts this between its GetData polls instead of spinning: a software
    // rasteriser needs the processor that a polling loop would take.
    void Wait(uint32_t milliseconds);

private:
    friend class CGfxDevice;

    explicit CGfxQuery(CGfxDevice* device) : CGfxResource(device) {}
    ~CGfxQuery() override;

    uintptr_t m_Handle = 0; // the backend's marker, 0 when none
    bool m_Issued = false;
};

} // namespace zq::platform::gfx
