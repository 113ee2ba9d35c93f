#pragma once

#include <string>

namespace zqtest {

// Clip declarations built from XML and loaded as the game loads its clips image (the loader keeps
// its own copy), until the object ends. Objects that use the clips (a Lua host's) go before it.
class ScopedClips {
public:
    explicit ScopedClips(const std::string& xml);
    ~ScopedClips();
    ScopedClips(const ScopedClips&) = delete;
    ScopedClips& operator=(const ScopedClips&) = delete;

    // False when the XML did not build or the image did not load.
    bool IsLoaded() const { return m_Loaded; }

private:
    bool m_Loaded = false;
};

} // namespace zqtest
