#include "support/ScopedClips.h"

#include "engine/anim/ClipsBuilder.h"
#include "engine/anim/ClipsLoader.h"

#include <memory>

namespace zqtest {

ScopedClips::ScopedClips(const std::string& xml)
{
    zq::misc::anim::CClipsBuilder builder;
    std::unique_ptr<uint8_t[]> image;
    uint32_t size = 0;
    if (!builder.ParseText(xml.data(), xml.size()) || !builder.Finish(image, size))
        return;
    m_Image.assign(image.get(), image.get() + size);
    m_Loaded = zq::misc::anim::CClipsLoader::Instance()->LoadDump(m_Image.data(), m_Image.size());
}

ScopedClips::~ScopedClips()
{
    zq::misc::anim::CClipsLoader::Instance()->Release();
}

} // namespace zqtest
