#pragma once

#include "engine/lua/Host.h"

#include <cstddef>

namespace mluabind {

// Frees the temporaries made inside it, last made first, when it closes; also when a Lua error
// unwinds through it.
class TemporariesScope {
public:
    explicit TemporariesScope(CHost* host) : m_Host(host), m_Count(host->TemporariesCount()) {}
    ~TemporariesScope() { m_Host->ReleaseTemporaries(m_Count); }
    TemporariesScope(const TemporariesScope&) = delete;
    TemporariesScope& operator=(const TemporariesScope&) = delete;

private:
    CHost* m_Host;
    std::size_t m_Count;
};

} // namespace mluabind
