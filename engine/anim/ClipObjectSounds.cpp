// The sounds that sound points start, tracked per object in one process-wide list.

#include "engine/anim/ClipObject.h"

namespace zq::misc::anim {

std::vector<CClipObject::SoundEntry>& CClipObject::SoundList()
{
    static std::vector<SoundEntry> list;
    return list;
}

void CClipObject::DisableSounds(bool disable)
{
    if (disable == m_SoundsDisabled)
        return;
    m_SoundsDisabled = disable;
    PurgeSounds();
}

void CClipObject::StopAllSounds()
{
    PurgeSounds();
}

void CClipObject::PurgeSounds() {}

void CClipObject::PauseSounds(bool) {}

void CClipObject::StartSound(int, int) {}

} // namespace zq::misc::anim
