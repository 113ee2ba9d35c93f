#pragma once

#include "engine/core/TimeObjectWrapper.h"

namespace zq::core {

// Holds one timer and owns it (see CTimeObjectWrapper): copies clone the timer into the same group.
class CTimerWrapper : public CTimeObjectWrapper<CTimer> {
public:
    using CTimeObjectWrapper::CTimeObjectWrapper;
};

} // namespace zq::core
