// The sounds that sound points start, tracked per object in one process-wide list.

#include "engine/anim/ClipObject.h"

#include "engine/sound/AudioManager.h"

namespace zq::misc::anim {

namespace {

bool HasEntries(const std::vector<CClipObject::SoundEntry>& list, const CClipObject* object)
{
    for (const CClipObject::SoundEntry& entry : list) {
        if (entry.first == object)
            return true;
    }
    return false;
}

} // namespace

std::vector<CClipObject::SoundEntry>& CClipObject::SoundList()
{
    static std::vector<SoundEntry> list;
    return list;
}

void CClipObject::PurgeSounds()
{
    std::vector<SoundEntry>& list = SoundList();
    // The audio manager is reached only for objects that started sounds.
    if (!HasEntries(list, this))
        return;
    core::CAudioManager& audio = core::CAudioManager::Instance();
    for (size_t i = 0; i < list.size();) {
        if (list[i].first == this && !audio.IsSound(list[i].second)) {
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
}

void CClipObject::DisableSounds(bool disable)
{
    if (disable == m_SoundsDisabled)
        return;
    m_SoundsDisabled = disable;
    PurgeSounds();
    if (!HasEntries(SoundList(), this))
        return;
    core::CAudioManager& audio = core::CAudioManager::Instance();
    for (const SoundEntry& entry : SoundList()) {
        if (entry.first == this)
            audio.SetVolume(entry.second, disable ? 0.0f : audio.GetMaxVolume(entry.second), 0.0f, 0.0f);
    }
}

void CClipObject::StopAllSounds()
{
    PurgeSounds();
    std::vector<SoundEntry>& list = SoundList();
    if (!HasEntries(list, this))
        return;
    core::CAudioManager& audio = core::CAudioManager::Instance();
    for (size_t i = 0; i < list.size();) {
        if (list[i].first == this) {
            audio.Stop(list[i].second, 0.0f);
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
}

void CClipObject::PauseSounds(bool pause)
{
    if (!HasEntries(SoundList(), this))
        return;
    core::CAudioManager& audio = core::CAudioManager::Instance();
    for (const SoundEntry& entry : SoundList()) {
        if (entry.first == this)
            audio.Pause(entry.second, pause);
    }
}

void CClipObject::StartSound(int soundKey, int elapsed)
{
    if (!m_Description)
        return;
    const SoundPoint* point = nullptr;
    const SoundPoint* sounds = m_Description->GetSounds();
    for (int i = 0; i < m_Description->soundCount && !point; ++i) {
        if (sounds[i].key == soundKey && !sounds[i].id.empty())
            point = &sounds[i];
    }
    if (!point)
        return;
    const int e = elapsed - point->key;
    core::CAudioManager& audio = core::CAudioManager::Instance();
    // A sound that does not repeat for ever and whose time has already passed is not started.
    double length = -1.0;
    if (audio.GetRepeatCount(point->id) != -1) {
        length = audio.GetLength(point->id);
        if (length != -1.0 && length <= e)
            return;
    }
    // Balance, volume, priority, repeat count and speed as declared.
    const unsigned handle = audio.Play(point->id, -2.0f, -2.0f, -2, -2, -2.0f);
    if (handle == 0)
        return;
    if (length == -1.0)
        length = audio.GetLength(handle);
    // Without a length the sound plays untracked.
    if (length <= 0.0)
        return;
    if (e <= length) {
        // A key reached before its forward time (a backward walk, a single key) starts from the
        // beginning.
        const int whole = static_cast<int>(length);
        const int position = (e > 0 && whole > 0) ? e % whole : 0;
        if (position != 0)
            audio.SetPosition(handle, static_cast<float>(position) / 1000.0f);
        SoundList().emplace_back(this, handle);
        PurgeSounds();
    } else {
        // Repeating for ever, but its key lies more than one length back.
        audio.Stop(handle, 0.0f);
    }
}

} // namespace zq::misc::anim
