#pragma once

#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>

namespace zq::platform::gfx {

// Every state value a device holds, starting from the defaults a new or reset device has.
struct DeviceStates
{
    uint32_t render[kRenderStateCount];
    uint32_t stage[kMaxStages][kTextureStageStateCount];
    uint32_t sampler[kMaxStages][kSamplerStateCount];

    DeviceStates() { SetDefaults(); }
    void SetDefaults();
};

} // namespace zq::platform::gfx
