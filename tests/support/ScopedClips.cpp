#include "support/ScopedClips.h"

#include "support/ClipsImage.h"

#include "engine/anim/ClipsLoader.h"

#include <cstdint>

namespace zqtest {

ScopedClips::ScopedClips(const std::string& xml)
{
    // The loader keeps a copy of the image: ours can go once it is loaded.
    const Bytes image = BuildImage(xml);
    m_Loaded = !image.empty() && zq::misc::anim::CClipsLoader::Instance()->LoadDump(
                                     reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

ScopedClips::~ScopedClips()
{
    zq::misc::anim::CClipsLoader::Instance()->Release();
}

} // namespace zqtest
