#pragma once

#include "engine/core/TimeObjectWrapper.h"

namespace zq::core {

// Holds one group timer and owns it (see CTimeObjectWrapper): destruction or Reset removes the
// whole subtree, and copies clone it under the same parent.
class CGroupTimerWrapper : public CTimeObjectWrapper<CGroupTimer> {
public:
    using CTimeObjectWrapper::CTimeObjectWrapper;
};

} // namespace zq::core
